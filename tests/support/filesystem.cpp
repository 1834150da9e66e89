// System call filters that answer as file systems without unnamed files, hard links or locks would, or as
// one whose reads fail.
#include "tests/support/filesystem.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

namespace support {

namespace {

sock_filter Load(unsigned offset) { return BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset); }
sock_filter Answer(unsigned action) { return BPF_STMT(BPF_RET | BPF_K, action); }
// Goes on with the next statement when the loaded word is `value`, else skips `skip` of them.
sock_filter When(unsigned value, unsigned char skip) {
  return BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, skip);
}

// Installs the filter, which ends by allowing what it has not answered. The listener of its
// notifications, or 0 when it asks for none; the child ends with 3 when it cannot be installed.
int Install(std::vector<sock_filter> filter, unsigned flags = 0) {
  filter.push_back(Answer(SECCOMP_RET_ALLOW));
  const sock_fprog program = {.len = static_cast<unsigned short>(filter.size()), .filter = filter.data()};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) _exit(3);
  const long listener = syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, flags, &program);
  if (listener < 0) _exit(3);
  return static_cast<int>(listener);
}

// Answers the reads that the filter hands over: those of a file whose path ends with the name fail. Each
// call that it makes has been made once before the filter, so that none of them waits for a lock that
// the thread whose read it answers may hold (the loader's, the allocator's).
struct ReadAnswerer {
  std::string name;
  int error;
  std::atomic<int> listener{-1};
  std::atomic<bool> ready{false};

  bool FailsRead(const seccomp_notif& request) const {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%u/fd/%llu", request.pid,
                  static_cast<unsigned long long>(request.data.args[0]));
    char path[4096];
    const ssize_t size = readlink(link, path, sizeof path);
    return size > 0 && std::string_view(path, size).ends_with(name);
  }

  [[noreturn]] void Answer() {
    seccomp_notif request{};
    std::ignore = FailsRead(request);
    std::ignore = ioctl(-1, SECCOMP_IOCTL_NOTIF_RECV, &request);
    std::ignore = ioctl(-1, SECCOMP_IOCTL_NOTIF_SEND, &request);
    ready = true;
    while (listener < 0) std::this_thread::yield();
    for (;;) {
      request = {};
      if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) continue;
      seccomp_notif_resp response{};
      response.id = request.id;
      if (FailsRead(request)) {
        response.error = -error;
      } else {
        response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
      }
      ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response);
    }
  }
};

}  // namespace

void AsIfTheFileSystemLacked(Lacking lacking) {
  std::vector<sock_filter> filter;
  const unsigned call = offsetof(seccomp_data, nr);
  if (lacking.unnamedFiles) {
    // openat with O_TMPFILE fails as NFS fails it.
    filter.push_back(Load(call));
    filter.push_back(When(__NR_openat, 3));
    filter.push_back(Load(offsetof(seccomp_data, args[2])));
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_TMPFILE & ~O_DIRECTORY, 0, 1));
    filter.push_back(Answer(SECCOMP_RET_ERRNO | EOPNOTSUPP));
  }
  if (lacking.hardLinks) {
    // link and linkat fail as FAT fails them.
    filter.push_back(Load(call));
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_link, 1, 0));
    filter.push_back(When(__NR_linkat, 1));
    filter.push_back(Answer(SECCOMP_RET_ERRNO | EPERM));
  }
  if (lacking.locks) {
    // Record locks, of processes and of open files, fail as on an NFS mount without its lock service.
    const unsigned commands[] = {F_GETLK, F_SETLK, F_SETLKW, F_OFD_GETLK, F_OFD_SETLK, F_OFD_SETLKW};
    for (const unsigned command : commands) {
      filter.push_back(Load(call));
      filter.push_back(When(__NR_fcntl, 3));
      filter.push_back(Load(offsetof(seccomp_data, args[1])));
      filter.push_back(When(command, 1));
      filter.push_back(Answer(SECCOMP_RET_ERRNO | ENOLCK));
    }
  }
  Install(std::move(filter));
}

void AsIfReadsFailed(const std::string& name, int error) {
  // The thread that answers is started before the filter, which then holds for the calling thread and the
  // threads that it starts: its own calls are never handed to itself.
  auto* answerer = new ReadAnswerer{.name = name, .error = error};  // For as long as the process lives.
  std::thread([answerer] { answerer->Answer(); }).detach();
  while (!answerer->ready) std::this_thread::yield();
  std::vector<sock_filter> filter = {Load(offsetof(seccomp_data, nr)),
                                     BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_read, 1, 0),
                                     When(__NR_pread64, 1), Answer(SECCOMP_RET_USER_NOTIF)};
  answerer->listener = Install(std::move(filter), SECCOMP_FILTER_FLAG_NEW_LISTENER);
}

bool AsIfProcWereNotMounted() {
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("none", "/proc", "tmpfs", 0, nullptr) == 0 && !std::filesystem::exists("/proc/self/fd");
}

int InChild(const std::function<int()>& work) {
  const pid_t child = fork();
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    _exit(work());
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace support
