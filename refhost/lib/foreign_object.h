// Another plug-in's analysis object, as the host holds it in an image's
// object list: a minimal combination-info object with a class of its own
// (its name, its table of the classic layout), made and freed by the
// host's module.
#pragma once
#include <cstdint>
#include <string>

#include "family/ana_base.h"

namespace refhost {

class ForeignObject final : public zarvek::TAnaCombiBase {
 public:
  // A new object of the class named className (made once per name), kind
  // kindId, unlettered, as that plug-in's constructor leaves it.
  static ForeignObject* New(int32_t kindId, const char* className);

  void SetLine(int line, const std::string& text);
  int Draws() const { return draws_; }

  // Live instances in this process.
  static int Alive();
  // The object behind obj when it is a live ForeignObject, else null.
  static ForeignObject* Find(const void* obj);

 private:
  ForeignObject(int32_t kindId, const void* cls);
  ~ForeignObject();
  // Its slots and destructor, in the register convention.
  static bool ZARVEK_REGISTER DrawEntry(void* self, int32_t, int32_t) noexcept;
  static void* ZARVEK_REGISTER CreateEntry(const void* target, int32_t flag,
                                           int32_t) noexcept;
  static void ZARVEK_REGISTER DestroyEntry(void* self, int32_t outer,
                                           int32_t) noexcept;
  static const void* ClassNamed(const char* name);

  int draws_ = 0;
};

// A class of another plug-in of the family, named name, below the host's
// stand-ins of TAnaCombiBase, TAnaBase and TObject, with the given Draw,
// Create and destructor entries (slots 0-4 answer 0, BuildText does
// nothing). One per name and destructor, kept for the process.
const void* FamilyClass(const char* name, int32_t instanceSize,
                        const void* draw, const void* create,
                        const void* destroy);

// The class name an object reports through its class pointer.
std::string ClassNameOf(const void* obj);

// The family's combination-object test, by kind number and class name.
bool IsFamilyCombi(zarvek::TAnaBase* obj);

}  // namespace refhost
