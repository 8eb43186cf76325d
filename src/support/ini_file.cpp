#include "support/ini_file.h"

#include <windows.h>

#include <charconv>
#include <cstring>
#include <type_traits>

#include "support/handles.h"
#include "support/whole_file.h"

namespace zarvek {
namespace {

// ---- ini text, for narrow (ANSI, UTF-8) and UTF-16 code units ----

template <typename C>
bool IsBlank(C c) {
  return c == C(' ') || c == C('\t');
}
template <typename C>
bool IsLineEnd(C c) {
  return c == C('\r') || c == C('\n');
}

template <typename C>
void Trim(const std::basic_string<C>& t, size_t& b, size_t& e) {
  while (b < e && IsBlank(t[b])) ++b;
  while (e > b && IsBlank(t[e - 1])) --e;
}

// t[b, e) equals name, ASCII letters compared without case.
template <typename C>
bool NameEquals(const std::basic_string<C>& t, size_t b, size_t e,
                const char* name) {
  size_t n = std::strlen(name);
  if (e - b != n) return false;
  for (size_t i = 0; i < n; ++i) {
    uint32_t a = static_cast<std::make_unsigned_t<C>>(t[b + i]);
    uint32_t z = static_cast<unsigned char>(name[i]);
    if (a >= 'A' && a <= 'Z') a += 'a' - 'A';
    if (z >= 'A' && z <= 'Z') z += 'a' - 'A';
    if (a != z) return false;
  }
  return true;
}

template <typename C>
std::basic_string<C> Widen(const char* ascii) {
  std::basic_string<C> s;
  for (; *ascii; ++ascii) s += static_cast<C>(*ascii);
  return s;
}

// Where a key is, or where it would go.
struct Place {
  bool sectionFound = false;
  size_t insertAt = 0;          // behind the section's last non-blank line
  bool insertNeedsEol = false;  // that line ends the text without a line end
  bool keyFound = false;
  size_t valueBegin = 0;  // the value, blanks around it excluded
  size_t valueEnd = 0;
};

template <typename C>
Place Locate(const std::basic_string<C>& t, size_t start, const char* section,
             const char* key) {
  Place p;
  bool inSection = false;
  size_t pos = start;
  while (pos < t.size()) {
    size_t end = pos;
    while (end < t.size() && !IsLineEnd(t[end])) ++end;
    size_t next = end;
    if (next < t.size() && t[next] == C('\r')) ++next;
    if (next < t.size() && t[next] == C('\n')) ++next;
    size_t b = pos;
    pos = next;
    while (b < end && IsBlank(t[b])) ++b;
    if (b == end) continue;  // blank line

    if (t[b] == C('[')) {
      size_t close = b + 1;
      while (close < end && t[close] != C(']')) ++close;
      if (close < end) {
        if (inSection) break;  // only the first section of the name counts
        size_t nb = b + 1, ne = close;
        Trim(t, nb, ne);
        inSection = NameEquals(t, nb, ne, section);
        if (inSection) {
          p.sectionFound = true;
          p.insertAt = next;
          p.insertNeedsEol = next == end;
        }
        continue;
      }
    }
    if (!inSection) continue;
    p.insertAt = next;
    p.insertNeedsEol = next == end;
    if (t[b] == C(';')) continue;  // comment
    size_t eq = b;
    while (eq < end && t[eq] != C('=')) ++eq;
    if (eq == end) continue;
    size_t kb = b, ke = eq;
    Trim(t, kb, ke);
    if (!NameEquals(t, kb, ke, key)) continue;
    p.keyFound = true;
    p.valueBegin = eq + 1;
    p.valueEnd = end;
    Trim(t, p.valueBegin, p.valueEnd);
    break;
  }
  return p;
}

// A decimal int32 with an optional sign, optionally in quotes.
template <typename C>
bool ParseInt(const std::basic_string<C>& t, size_t b, size_t e, int32_t* out) {
  if (e - b >= 2 && (t[b] == C('"') || t[b] == C('\'')) && t[e - 1] == t[b]) {
    ++b;
    --e;
  }
  bool negative = false;
  if (b < e && (t[b] == C('+') || t[b] == C('-'))) {
    negative = t[b] == C('-');
    ++b;
  }
  if (b == e) return false;
  int64_t v = 0;
  for (; b < e; ++b) {
    if (t[b] < C('0') || t[b] > C('9')) return false;
    v = v * 10 + (t[b] - C('0'));
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

template <typename C>
int32_t ReadIntegerIn(const std::basic_string<C>& t, size_t start,
                      const char* section, const char* key, int32_t fallback) {
  Place p = Locate(t, start, section, key);
  int32_t v = 0;
  if (p.keyFound && ParseInt(t, p.valueBegin, p.valueEnd, &v)) return v;
  return fallback;
}

// The text's own line end (its first one), CR LF for a text without any.
template <typename C>
std::basic_string<C> LineEndOf(const std::basic_string<C>& t, size_t start) {
  for (size_t i = start; i < t.size(); ++i) {
    if (t[i] == C('\n')) return Widen<C>("\n");
    if (t[i] == C('\r'))
      return Widen<C>(i + 1 < t.size() && t[i + 1] == C('\n') ? "\r\n" : "\r");
  }
  return Widen<C>("\r\n");
}

template <typename C>
void WriteIntegerIn(std::basic_string<C>& t, size_t start, const char* section,
                    const char* key, int32_t value) {
  char digits[16];
  auto res = std::to_chars(digits, digits + sizeof(digits) - 1, value);
  *res.ptr = '\0';
  std::basic_string<C> text = Widen<C>(digits);

  Place p = Locate(t, start, section, key);
  if (p.keyFound) {
    t.replace(p.valueBegin, p.valueEnd - p.valueBegin, text);
    return;
  }
  std::basic_string<C> eol = LineEndOf(t, start);
  std::basic_string<C> line = Widen<C>(key) + C('=') + text + eol;
  if (p.sectionFound) {
    if (p.insertNeedsEol) line = eol + line;
    t.insert(p.insertAt, line);
    return;
  }
  if (t.size() > start && !IsLineEnd(t.back())) t += eol;
  t += C('[');
  t += Widen<C>(section);
  t += C(']');
  t += eol;
  t += line;
}

// ---- encodings ----

enum class Encoding { Narrow, Utf16Le, Utf16Be };

Encoding Detect(const std::string& b, size_t* narrowStart) {
  *narrowStart = 0;
  if (b.size() >= 2 && b[0] == '\xFF' && b[1] == '\xFE')
    return Encoding::Utf16Le;
  if (b.size() >= 2 && b[0] == '\xFE' && b[1] == '\xFF')
    return Encoding::Utf16Be;
  if (b.size() >= 3 && b.compare(0, 3, "\xEF\xBB\xBF") == 0) *narrowStart = 3;
  return Encoding::Narrow;
}

// Code units including the byte-order mark; an odd last byte is left in
// the bytes and put back by Encode.
std::u16string Decode(const std::string& b, bool bigEndian) {
  std::u16string u(b.size() / 2, u'\0');
  for (size_t i = 0; i < u.size(); ++i) {
    auto lo = static_cast<unsigned char>(b[2 * i + (bigEndian ? 1 : 0)]);
    auto hi = static_cast<unsigned char>(b[2 * i + (bigEndian ? 0 : 1)]);
    u[i] = static_cast<char16_t>(lo | (hi << 8));
  }
  return u;
}

std::string Encode(const std::u16string& u, bool bigEndian,
                   const std::string& original) {
  std::string b(u.size() * 2, '\0');
  for (size_t i = 0; i < u.size(); ++i) {
    b[2 * i + (bigEndian ? 1 : 0)] = static_cast<char>(u[i] & 0xFF);
    b[2 * i + (bigEndian ? 0 : 1)] = static_cast<char>(u[i] >> 8);
  }
  if (original.size() % 2) b += original.back();
  return b;
}

// ---- files ----

// Settings files are small; anything larger is not one.
constexpr LONGLONG kMaxFileSize = 16 * 1024 * 1024;

enum class ReadResult { Ok, Missing, Failed };

bool ReadOpenFile(HANDLE file, std::string* out);

ReadResult ReadWholeFile(const wchar_t* path, std::string* out) {
  out->clear();
  HANDLE h =
      CreateFileW(path, GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND ? ReadResult::Missing
                                       : ReadResult::Failed;
  }
  UniqueFile file(h);
  return ReadOpenFile(file.get(), out) ? ReadResult::Ok : ReadResult::Failed;
}

// More than one directory entry names the file.
bool HasOtherNames(const wchar_t* path) {
  UniqueFile file(
      CreateFileW(path, FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, 0, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  return file && GetFileInformationByHandle(file.get(), &info) &&
         info.nNumberOfLinks > 1;
}

// Reads what an open file holds, from its start.
bool ReadOpenFile(HANDLE file, std::string* out) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart > kMaxFileSize) return false;
  out->assign(static_cast<size_t>(size.QuadPart), '\0');
  size_t done = 0;
  while (done < out->size()) {
    DWORD got = 0;
    if (!ReadFile(file, &(*out)[done], static_cast<DWORD>(out->size() - done),
                  &got, nullptr))
      return false;
    if (got == 0) break;  // the file shrank meanwhile
    done += got;
  }
  out->resize(done);
  return true;
}

}  // namespace

int32_t IniText::ReadInteger(const char* section, const char* key,
                             int32_t fallback) const {
  size_t start = 0;
  switch (Detect(bytes_, &start)) {
    case Encoding::Narrow:
      return ReadIntegerIn(bytes_, start, section, key, fallback);
    case Encoding::Utf16Le:
      return ReadIntegerIn(Decode(bytes_, false), 1, section, key, fallback);
    case Encoding::Utf16Be:
      return ReadIntegerIn(Decode(bytes_, true), 1, section, key, fallback);
  }
  return fallback;
}

void IniText::WriteInteger(const char* section, const char* key,
                           int32_t value) {
  size_t start = 0;
  Encoding enc = Detect(bytes_, &start);
  if (enc == Encoding::Narrow) {
    WriteIntegerIn(bytes_, start, section, key, value);
    return;
  }
  bool bigEndian = enc == Encoding::Utf16Be;
  std::u16string units = Decode(bytes_, bigEndian);
  WriteIntegerIn(units, 1, section, key, value);
  bytes_ = Encode(units, bigEndian, bytes_);
}

MemIniFile::MemIniFile(const wchar_t* path) : path_(path) {
  loaded_ = ReadWholeFile(path, &loadedBytes_) != ReadResult::Failed;
  if (loaded_) text_ = IniText(loadedBytes_);
}

bool MemIniFile::UpdateFile() const {
  if (!loaded_) return false;
  const DWORD attributes = GetFileAttributesW(path_.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
    return false;
  // Written even when the text is what was loaded: every write asked for
  // rewrites the file. A file with other names is rewritten in place, as
  // a replacement would part it from them.
  if (attributes == INVALID_FILE_ATTRIBUTES || !HasOtherNames(path_.c_str())) {
    if (WriteWholeFile(path_, text_.Bytes()) == ERROR_SUCCESS) return true;
  }
  return WriteInPlace();
}

// Rewrites the file under its own name, room for its new length made
// before any old byte changes. Nothing is written when the file no longer
// holds what was loaded.
bool MemIniFile::WriteInPlace() const {
  UniqueFile file(CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  std::string current;
  if (!ReadOpenFile(file.get(), &current) || current != loadedBytes_)
    return false;
  return RewriteInPlace(file.get(), current, text_.Bytes()) == ERROR_SUCCESS;
}

}  // namespace zarvek
