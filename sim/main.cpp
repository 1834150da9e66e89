// lanprobe-sim: runs a program on a simulated machine.
#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>
#include <string_view>

#include "sim/machine.h"
#include "sim/setup/file_system.h"
#include "sim/setup/supervision.h"
#include "sim/setup/system.h"

namespace {

constexpr int kBadUsage = 2;

constexpr char kHelpOnAdapters[] = R"(An adapter is VVVV:DDDD[,key=value]... with these keys:
  rev=N  mac=XX:XX:XX:XX:XX:XX  ip=A.B.C.D|none  name=INTERFACE  media=fibre
  plug=0 (no loopback plug)  driver=0 (no interface)  pci=BB:DD.F  slot=N  subsystem=VVVV:DDDD
  fault=stuck-register|stuck-fifo|no-interrupt|eeprom-checksum|unwritable-nvm|
        corrupt-frames|drop-frames|no-link|dead|vendor-test
The peer has address .1 of each adapter's /24, so an adapter cannot.
The exit status is the command's; 2 for bad usage; 125 when the machine could not be made.)";

int Run(int argc, char** argv) {
  sim::MachineOptions options;
  std::string directory;
  std::vector<std::string> command;

  CLI::App app("Runs a program on a simulated machine, in factory mode.", "lanprobe-sim");
  app.footer(kHelpOnAdapters);
  app.add_option("--adapter", options.adapters, "An adapter of the machine")->allow_extra_args(false);
  app.add_option("--peer", options.peer_command, "A shell command to run at the other end of the cables");
  app.add_option("--dir", directory, "The working directory, in place of a scratch one");
  app.add_flag("--real-time", options.real_time, "Let waits take their time");
  CLI::Option* given = app.add_option("command", command, "The program and its arguments, after --");
  // What follows "--" reaches the command as it stands: the parser would take "[" and "]" for the
  // brackets of a list, and drop them.
  int own = argc;
  for (int word = 1; word + 1 < argc; ++word) {
    if (std::string_view(argv[word]) != "--") continue;
    command.assign(argv + word + 1, argv + argc);
    own = word;
    break;
  }
  if (own == argc) given->required();
  try {
    app.parse(own, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : kBadUsage;
  }
  options.directory = directory;

  // The command is meant from the caller's directory, unless the machine has a stand-in for it.
  const std::string& name = command.front();
  const std::filesystem::path program =
      sim::IsSystemTool(name) ? std::filesystem::path(sim::kToolsFolder) / name : sim::FindProgram(name);
  std::signal(SIGCHLD, SIG_DFL);  // Were it ignored, as a caller may leave it, no exit status could be had.
  const sim::Machine machine(options);
  return sim::Supervise(program, {command.begin() + 1, command.end()});
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::invalid_argument& error) {
    std::cerr << "lanprobe-sim: " << error.what() << '\n';
    return kBadUsage;
  } catch (const std::exception& error) {
    std::cerr << "lanprobe-sim: " << error.what() << '\n';
    return sim::kCannotSimulate;
  }
}
