// Small questions about files, and locks on them.
#include "framework/fileutil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// -1 on failure. Leaves the offset where it was.
off_t filelength(int fd) {
  const off_t current = lseek(fd, 0, SEEK_CUR);
  if (current < 0) return -1;
  const off_t end = lseek(fd, 0, SEEK_END);
  return lseek(fd, current, SEEK_SET) < 0 ? -1 : end;
}

}  // namespace

bool FileExists(const std::string& path) {
  // Opening a FIFO would release its writer, and opening a device may act on it.
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int lockfile(int fd) { return lockf(fd, F_LOCK, filelength(fd)); }

int unlockfile(int fd) { return lockf(fd, F_ULOCK, filelength(fd)); }
