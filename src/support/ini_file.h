// A Windows ini file held in memory. The settings file is shared by the
// whole plug-in family, so a write changes the one value asked for and
// keeps every other byte: sections, keys, comments, blank lines, line
// ends and a byte-order mark stay as they were. Section and key names
// compare case-insensitively, the way Windows ini files do.
#pragma once
#include <cstdint>
#include <string>

#include "support/whole_file.h"

namespace zarvek {

// Ini text worked on in memory. ANSI or UTF-8 text (with or without a
// byte-order mark) and UTF-16 text with a byte-order mark are understood.
// The first section of the name counts, and in it the first key.
class IniText {
 public:
  IniText() = default;
  explicit IniText(std::string bytes) : bytes_(std::move(bytes)) {}

  // The key's value as a decimal int32 (blanks around it and a pair of
  // quotes allowed); fallback when the section or key is missing or the
  // value is no such number.
  int32_t ReadInteger(const char* section, const char* key,
                      int32_t fallback) const;
  // Sets the key's value, adding the key to the end of the section, or
  // the section to the end of the text, when missing.
  void WriteInteger(const char* section, const char* key, int32_t value);

  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// An IniText loaded from a file and written back whole.
class MemIniFile {
 public:
  // Loads the file; a missing file is an empty one.
  explicit MemIniFile(const wchar_t* path);

  // False when the file exists but could not be read: then nothing is
  // ever written to it.
  bool Loaded() const { return loaded_; }
  IniText& Text() { return text_; }

  // Writes the text back, also when it is unchanged (the file is then
  // rewritten with the same bytes), all or nothing (WriteWholeFile): a
  // failed write leaves the old file complete. Where no temporary file
  // can be made there or it cannot take the file's place (a folder that
  // allows writing the file but not creating or renaming others, a name
  // taken by a folder, a full volume), and for a file with more than one
  // name (a replacement would part them), the file is rewritten in place
  // instead (RewriteInPlace: room for the new length first), provided it
  // still holds what was loaded. A read-only file is never written. True
  // when the file holds the text afterwards.
  bool UpdateFile() const;

 private:
  bool WriteInPlace() const;

  std::wstring path_;
  std::string loadedBytes_;  // the file as it was read
  IniText text_;
  bool loaded_ = false;
};

}  // namespace zarvek
