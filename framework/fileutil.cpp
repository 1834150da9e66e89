// Small questions about files, and locks on them.
#include "framework/fileutil.h"

#include <unistd.h>

#include <cstdio>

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
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int lockfile(int fd) { return lockf(fd, F_LOCK, filelength(fd)); }

int unlockfile(int fd) { return lockf(fd, F_ULOCK, filelength(fd)); }
