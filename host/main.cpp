// lanprobe-host: stands where a diagnostics host would, and drives liblanprobe.so from a command line.
#include <CLI/CLI.hpp>
#include <exception>
#include <filesystem>

#include "host/commands.h"
#include "platform/zelcommon/text.h"

namespace host {
namespace {

std::string LibraryPath() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "lib" / kComponentName;
}

ExitStatus RelayXml(const Session& session, Console& console) {
  while (const auto command = console.ReadLine()) {
    if (!StringParseUtility::Trim(*command).empty()) console.Print(session.Execute(*command));
  }
  return kSuccess;
}

ExitStatus Main(int argc, char** argv) {
  CLI::App app("Finds this machine's Ethernet adapters and tests them.", "lanprobe-host");
  app.footer("Exit status: 0 all passed, 1 some test did not, 2 bad usage, unknown device or unknown test.");
  app.require_subcommand(1);
  app.failure_message(CLI::FailureMessage::help);

  bool debug = false;
  app.add_flag("--debug", debug, "Write the component's traces to standard error");

  const CLI::App* list = app.add_subcommand("list", "Show the adapters, their properties and their tests");

  std::string device;
  std::vector<std::string> words;
  CLI::App* run = app.add_subcommand("run", "Run tests on one adapter");
  run->add_option("DEVICE", device, "An interface name or, failing that, a device name")->required();
  run->add_option("TEST", words,
                  "Test names, and parameters for them as name=value (every test has retries=0..5)")
      ->required();

  app.add_subcommand("xml", "Answer one XML command per input line; prompts get no answer");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? kSuccess : kCannotRun;
  }

  Console console;
  Session session(LibraryPath(), {{"debugEnabled", debug ? "1" : "0"}});
  if (list->parsed()) return List(session, console);
  if (run->parsed()) return Run(session, console, device, words);
  return RelayXml(session, console);
}

}  // namespace
}  // namespace host

int main(int argc, char** argv) {
  try {
    return host::Main(argc, argv);
  } catch (const std::exception& error) {
    host::Console::Tell(std::string("lanprobe-host: ") + error.what() + "\n");
    return host::kCannotRun;
  }
}
