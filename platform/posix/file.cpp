// File access over POSIX descriptors: only reading an existing file is needed.
#include "after_file_open.h"
#include "utf8.h"
#include "win32.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

// The build asks for 64-bit offsets on 32-bit targets too (CMakeLists.txt).
static_assert(sizeof(off_t) == 8, "recordings beyond 2 GiB need a 64-bit off_t");

namespace {

struct FileObject {
  int fd;
};

FileObject* file_of(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  return static_cast<FileObject*>(handle);
}

void (*after_next_open)() = nullptr;

HANDLE open_for_reading(LPCWSTR file_name, DWORD access, DWORD creation) {
  // Sharing has no POSIX counterpart; read access to an existing file is all we offer.
  if (file_name == nullptr || access != GENERIC_READ || creation != OPEN_EXISTING) {
    return INVALID_HANDLE_VALUE;
  }
  // Opening never waits: without O_NONBLOCK a FIFO blocks until a writer comes.
  const int fd = open(to_utf8(file_name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  struct stat info;
  // Windows opens a directory only with FILE_FLAG_BACKUP_SEMANTICS, which we never pass.
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return INVALID_HANDLE_VALUE;
  }
  // Reads are synchronous, as ReadFile without an OVERLAPPED structure is.
  const int status = fcntl(fd, F_GETFL);
  if (status >= 0) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return new FileObject{fd};
}

}  // namespace

void run_after_next_file_open(void (*action)()) { after_next_open = action; }

HANDLE CreateFileW(LPCWSTR file_name, DWORD access, DWORD /*share_mode*/,
                   LPSECURITY_ATTRIBUTES /*security*/, DWORD creation, DWORD /*flags*/,
                   HANDLE /*template_file*/) {
  const HANDLE file = open_for_reading(file_name, access, creation);
  if (void (*action)() = std::exchange(after_next_open, nullptr)) action();
  return file;
}

// Synchronous: reads until the request is met, the file ends or an error occurs.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytes_to_read, LPDWORD bytes_read,
              LPOVERLAPPED /*overlapped*/) {
  DWORD done = 0;
  BOOL ok = FALSE;
  if (FileObject* f = file_of(file); f != nullptr && buffer != nullptr) {
    ok = TRUE;
    auto* out = static_cast<char*>(buffer);
    while (done < bytes_to_read) {
      const ssize_t got = read(f->fd, out + done, bytes_to_read - done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) ok = FALSE;
      if (got <= 0) break;
      done += static_cast<DWORD>(got);
    }
  }
  if (bytes_read != nullptr) *bytes_read = done;
  return ok;
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* new_position,
                      DWORD move_method) {
  FileObject* f = file_of(file);
  if (f == nullptr || move_method != FILE_BEGIN || distance.QuadPart < 0) return FALSE;
  const off_t at = lseek(f->fd, static_cast<off_t>(distance.QuadPart), SEEK_SET);
  if (at < 0) return FALSE;
  if (new_position != nullptr) new_position->QuadPart = at;
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
  FileObject* f = file_of(file);
  struct stat info;
  if (f == nullptr || size == nullptr || fstat(f->fd, &info) != 0) return FALSE;
  size->QuadPart = info.st_size;
  return TRUE;
}

// A regular file is a disk file. Block devices have no place in a Windows
// file system's names and are reported as unknown.
DWORD GetFileType(HANDLE file) {
  FileObject* f = file_of(file);
  struct stat info;
  if (f == nullptr || fstat(f->fd, &info) != 0) return FILE_TYPE_UNKNOWN;
  if (S_ISREG(info.st_mode)) return FILE_TYPE_DISK;
  if (S_ISCHR(info.st_mode)) return FILE_TYPE_CHAR;
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return FILE_TYPE_PIPE;
  return FILE_TYPE_UNKNOWN;
}

BOOL CloseHandle(HANDLE object) {
  FileObject* f = file_of(object);
  if (f == nullptr) return FALSE;
  close(f->fd);
  delete f;
  return TRUE;
}
