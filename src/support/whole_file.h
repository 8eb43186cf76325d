// Files written all or nothing. The whole content goes to a temporary
// file beside the target, is flushed, and only then takes the target's
// place (keeping the target's attributes and security); on any failure
// the earlier file is byte for byte what it was and no temporary is left.
// Where no temporary can be used, a file is rewritten in place only after
// room for its final length has been made, so a full volume stops the
// write before any old byte is touched.
//
// Every write goes through WriteAt, where a test can make the volume full
// at a chosen byte (FullVolumeForTesting).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "support/handles.h"

namespace zarvek {

// A volume with this many bytes left, for as long as the object lives:
// bytes written past a file's end take from them, overwritten ones do
// not, and a write that finds none left fails with ERROR_DISK_FULL after
// writing what fits, as a full disk does. One at a time, on one thread.
class FullVolumeForTesting {
 public:
  explicit FullVolumeForTesting(uint64_t freeBytes) : free_(freeBytes) {
    previous_ = Current();
    Current() = this;
  }
  ~FullVolumeForTesting() { Current() = previous_; }
  FullVolumeForTesting(const FullVolumeForTesting&) = delete;
  FullVolumeForTesting& operator=(const FullVolumeForTesting&) = delete;

  static FullVolumeForTesting*& Current() {
    static FullVolumeForTesting* current = nullptr;
    return current;
  }
  // How many of n bytes written at offset of a file of size length fit.
  size_t Fit(uint64_t offset, size_t n, uint64_t length) {
    const uint64_t end = offset + n;
    if (end <= length) return n;
    const uint64_t growth = end - (offset > length ? offset : length);
    const uint64_t taken = growth < free_ ? growth : free_;
    free_ -= taken;
    return static_cast<size_t>(n - (growth - taken));
  }

 private:
  uint64_t free_;
  FullVolumeForTesting* previous_ = nullptr;
};

// Writes bytes at the file's offset; 0 or the system's error code.
inline DWORD WriteAt(HANDLE file, uint64_t offset, std::string_view bytes) {
  LARGE_INTEGER at, size;
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) return GetLastError();
  size_t allowed = bytes.size();
  if (FullVolumeForTesting* full = FullVolumeForTesting::Current()) {
    if (!GetFileSizeEx(file, &size)) return GetLastError();
    allowed =
        full->Fit(offset, bytes.size(), static_cast<uint64_t>(size.QuadPart));
  }
  size_t done = 0;
  while (done < allowed) {
    DWORD put = 0;
    const size_t left = allowed - done;
    const DWORD chunk =
        left > (1u << 20) ? (1u << 20) : static_cast<DWORD>(left);
    if (!WriteFile(file, bytes.data() + done, chunk, &put, nullptr))
      return GetLastError();
    if (put == 0) return ERROR_DISK_FULL;
    done += put;
  }
  return done == bytes.size() ? DWORD{ERROR_SUCCESS} : DWORD{ERROR_DISK_FULL};
}

// The temporary file a write of `target` goes through first:
// "<target>.tmp", or where a file of that name is there already (the
// user's own, or one a killed write left behind) the first free of
// "<target>.1.tmp", "<target>.2.tmp", ...: no file is ever written over.
// A folder of that name is no file to step around: the write through it
// fails, and callers that can write in place do so.
inline std::wstring TemporaryPathFor(const std::wstring& target) {
  std::wstring path = target + L".tmp";
  for (int n = 1; n < 100; ++n) {
    const DWORD a = GetFileAttributesW(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY))
      return path;
    path = target + L"." + std::to_wstring(n) + L".tmp";
  }
  return path;
}

// A temporary file that is removed unless it was put in place: closed
// first, then deleted (an open unshared handle would keep it there).
class TemporaryFile {
 public:
  explicit TemporaryFile(std::wstring path) : path_(std::move(path)) {}
  ~TemporaryFile() { Discard(); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Made new; 0 or the error code.
  DWORD Create() {
    // Never over a file that is there (it is not ours), and not shared:
    // a second writer of the same name fails instead of mixing its bytes
    // in.
    file_.reset(CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) return GetLastError();
    made_ = true;
    return ERROR_SUCCESS;
  }
  HANDLE get() const { return file_.get(); }
  void Close() { file_.reset(); }
  const std::wstring& Path() const { return path_; }
  void Kept() { made_ = false; }
  void Discard() {
    Close();
    if (made_) DeleteFileW(path_.c_str());
    made_ = false;
  }

 private:
  std::wstring path_;
  UniqueFile file_;
  bool made_ = false;
};

// Attributes a replacement must carry over from the file it replaces.
constexpr DWORD kKeptFileAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Writes bytes as the whole content of path, through a temporary file in
// the same folder: 0, or the error code of the step that failed, with the
// earlier file (or its absence) unchanged and no temporary left.
inline DWORD WriteWholeFile(const std::wstring& path, std::string_view bytes) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return ERROR_ACCESS_DENIED;
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY))
    return ERROR_ACCESS_DENIED;
  TemporaryFile temp(TemporaryPathFor(path));
  if (DWORD e = temp.Create()) return e;
  if (DWORD e = WriteAt(temp.get(), 0, bytes)) return e;
  if (!FlushFileBuffers(temp.get())) return GetLastError();
  temp.Close();
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // No file yet: nothing of its own to keep. Not replacing: a file made
    // meanwhile by someone else stays theirs.
    if (!MoveFileExW(temp.Path().c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH))
      return GetLastError();
    temp.Kept();
    return ERROR_SUCCESS;
  }
  // A file another program holds without letting it go cannot be
  // replaced; asked first, so that no replacement is begun (some systems
  // leave a backup of their own behind when one fails).
  {
    UniqueFile probe(
        CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr));
    if (!probe) return GetLastError();
  }
  // The replaced file keeps its attributes and security descriptor; on
  // failure (no backup asked for) it is still there under its name.
  if (!ReplaceFileW(path.c_str(), temp.Path().c_str(), nullptr,
                    REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
    return GetLastError();
  temp.Kept();
  const DWORD now = GetFileAttributesW(path.c_str());
  if (now != INVALID_FILE_ATTRIBUTES &&
      (now & kKeptFileAttributes) != (attributes & kKeptFileAttributes))
    SetFileAttributesW(path.c_str(), (now & ~kKeptFileAttributes) |
                                         (attributes & kKeptFileAttributes));
  return ERROR_SUCCESS;
}

// Rewrites an open file that holds `current` so that it holds `bytes`,
// for files no temporary can replace. Room for the final length is made
// first, by writing the part that lies past the current end; when that
// fails the file is cut back and holds `current` again. Only then are the
// bytes that differ overwritten, and a longer file is cut to its length.
inline DWORD RewriteInPlace(HANDLE file, const std::string& current,
                            const std::string& bytes) {
  auto cutTo = [&](uint64_t length) -> DWORD {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(length);
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) || !SetEndOfFile(file))
      return GetLastError();
    return ERROR_SUCCESS;
  };
  if (bytes.size() > current.size()) {
    if (DWORD e = WriteAt(file, current.size(),
                          std::string_view(bytes).substr(current.size()))) {
      cutTo(current.size());
      return e;
    }
  }
  const size_t overlap =
      bytes.size() < current.size() ? bytes.size() : current.size();
  size_t first = 0;
  while (first < overlap && bytes[first] == current[first]) ++first;
  // Unchanged text is written all the same, from its first byte: every
  // write asked for rewrites the file.
  if (first == overlap && bytes.size() == current.size()) first = 0;
  if (first < overlap)
    if (DWORD e =
            WriteAt(file, first,
                    std::string_view(bytes).substr(first, overlap - first)))
      return e;
  if (bytes.size() < current.size())
    if (DWORD e = cutTo(bytes.size())) return e;
  return FlushFileBuffers(file) ? DWORD{ERROR_SUCCESS} : GetLastError();
}

// Why a file could not be written, for a message: a short reason for the
// common failures, else the system's text, with the code.
inline std::wstring WriteErrorText(DWORD code) {
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return L"the disk is full";
    case ERROR_ACCESS_DENIED:
      return L"access is denied (the file or its folder is read-only or "
             L"protected)";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
      return L"another program is using the file";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return L"there is not enough memory";
    case ERROR_PATH_NOT_FOUND:
      return L"the folder does not exist";
    case ERROR_WRITE_PROTECT:
      return L"the disk is write-protected";
    default:
      break;
  }
  wchar_t* text = nullptr;
  std::wstring out;
  if (FormatMessageW(
          FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
              FORMAT_MESSAGE_IGNORE_INSERTS,
          nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr) &&
      text) {
    out = text;
    LocalFree(text);
    while (!out.empty() && (out.back() == L'\n' || out.back() == L'\r' ||
                            out.back() == L'.' || out.back() == L' '))
      out.pop_back();
  }
  wchar_t hex[16];
  swprintf(hex, 16, L"0x%08lX", static_cast<unsigned long>(code));
  return out.empty() ? L"error " + std::wstring(hex) : out + L" (" + hex + L")";
}

}  // namespace zarvek
