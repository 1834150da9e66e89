// What a program started by the component needs between fork and exec.
#include "intel/src/linux/library/linuxchild.h"

#include <csignal>
#include <cstdlib>

std::vector<std::string> _NalProgramPlaces(std::string_view program) {
  if (program.find('/') != std::string_view::npos) return {std::string(program)};
  const char* path = std::getenv("PATH");
  const std::string_view folders = path != nullptr ? path : "/bin:/usr/bin";
  std::vector<std::string> places;
  for (size_t start = 0;;) {
    const size_t end = folders.find(':', start);
    const std::string_view folder = folders.substr(start, end == std::string_view::npos ? end : end - start);
    places.push_back((folder.empty() ? std::string(".") : std::string(folder)) + "/" + std::string(program));
    if (end == std::string_view::npos) return places;
    start = end + 1;
  }
}

void _NalLeaveHostSignals() noexcept {
  for (int number = 1; number < NSIG; ++number) {
    struct sigaction old {};
    if (number == SIGKILL || number == SIGSTOP || sigaction(number, nullptr, &old) != 0) continue;
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigaction(number, &action, nullptr);
    if (old.sa_handler != SIG_IGN) {
      action.sa_handler = SIG_DFL;
      sigaction(number, &action, nullptr);
    }
  }
}
