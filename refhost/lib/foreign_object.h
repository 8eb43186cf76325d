// Another plug-in's analysis object, as the host holds it in an image's
// object list: a minimal combination-info object with a class name of its
// own, made and destroyed by the host's module.
#pragma once
#include <cstdint>
#include <string>

#include "family/ana_base.h"

namespace refhost {

class ForeignObject final : public zarvek::TAnaCombiBase {
 public:
  ForeignObject(int32_t kindId, const char* className);

  void ZARVEK_STDCALL Destroy() noexcept override;
  const char* ZARVEK_STDCALL ClassName() noexcept override;
  int32_t ZARVEK_STDCALL Reserved0() noexcept override { return 0; }
  int32_t ZARVEK_STDCALL Reserved1() noexcept override { return 0; }
  int32_t ZARVEK_STDCALL Reserved2() noexcept override { return 0; }
  int32_t ZARVEK_STDCALL Reserved3() noexcept override { return 0; }
  int32_t ZARVEK_STDCALL Reserved4() noexcept override { return 0; }
  // Writes the non-empty lines at the object's text block.
  bool ZARVEK_STDCALL Draw() noexcept override;
  zarvek::TAnaCombiBase* ZARVEK_STDCALL Create() noexcept override;
  void ZARVEK_STDCALL BuildText() noexcept override {}

  void SetLine(int line, const std::string& text);
  int Draws() const { return draws_; }

  // Live instances in this process.
  static int Alive();
  // The object behind obj when it is a live ForeignObject, else null.
  static ForeignObject* Find(const void* obj);

 private:
  ~ForeignObject();
  std::string name_;
  int draws_ = 0;
};

// The family's combination-object test, by kind number and class name.
bool IsFamilyCombi(zarvek::TAnaBase* obj);

}  // namespace refhost
