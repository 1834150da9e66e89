// lanprobe-host: stands where a diagnostics host would, and drives liblanprobe.so from a command line.
#include <CLI/CLI.hpp>
#include <cctype>
#include <exception>
#include <filesystem>
#include <string_view>
#include <vector>

#include "host/commands.h"
#include "platform/zelcommon/text.h"

namespace host {
namespace {

std::string LibraryPath() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "lib" / kComponentName;
}

// As for `run`, an interrupt lets the running command end and answer, so that a test puts its adapter back;
// then no further command is taken.
ExitStatus RelayXml(const Session& session, Console& console) {
  Console::DeferInterrupt("command");
  while (const auto command = console.ReadLine()) {
    if (!StringParseUtility::Trim(*command).empty()) console.Print(session.Execute(*command));
  }
  return Console::Interrupted() ? kNotPassed : kSuccess;
}

// The arguments that the parser did not expect, in the order given: its message lists them last first.
std::string Unexpected(const CLI::App& parser, const std::string& listed) {
  const std::vector<std::string> words = parser.remaining(true);
  std::string given, reversed;
  for (const std::string& word : words) given += (given.empty() ? "" : " ") + word;
  for (auto word = words.rbegin(); word != words.rend(); ++word)
    reversed += (reversed.empty() ? "" : " ") + *word;
  return reversed == listed ? given : listed;
}

// The parser's complaint as a sentence, without the name of its exception class, which means nothing to an
// operator. Its texts are "TEST is required", "The following argument was not expected: extra" and
// "Could not convert: --debug = x".
std::string Sentence(const CLI::App& parser, const CLI::Error& error) {
  std::string text = error.what();
  static constexpr struct {
    std::string_view lead;  // Of the parser's text; the arguments follow it.
    const char* before;
    const char* after;
  } kExtras[] = {
      {"The following argument was not expected: ", "The argument ", " was not expected."},
      {"The following arguments were not expected: ", "The arguments ", " were not expected."},
  };
  for (const auto& extra : kExtras) {
    if (text.starts_with(extra.lead))
      return extra.before + Unexpected(parser, text.substr(extra.lead.size())) + extra.after;
  }
  constexpr std::string_view kConversion = "Could not convert: ", kGiven = " = ";
  if (const size_t given = text.find(kGiven); text.starts_with(kConversion) && given != std::string::npos) {
    const std::string option = text.substr(kConversion.size(), given - kConversion.size());
    return "The value " + text.substr(given + kGiven.size()) + " is not allowed for " + option + ".";
  }
  if (!text.empty()) text.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
  if (!text.ends_with('.')) text += '.';
  return text;
}

ExitStatus Main(int argc, char** argv) {
  CLI::App app("Finds this machine's Ethernet adapters and tests them.", "lanprobe-host");
  app.footer(
      "Exit status: 0 all passed, 1 some test did not, 2 bad usage, unknown device or unknown test, a "
      "parameter value that a test refused, results that could not be written, or an answer longer than 16 "
      "MiB. xml: 0 at the end of its input, 1 when an interrupt stopped it first, 2 at a line longer than 16 "
      "MiB.\n"
      "The first Ctrl-C, Ctrl-\\ (quit), SIGTERM or SIGHUP lets the running test or command end and skips "
      "the rest, and no further input is taken; the next of any of them stops at once, as that signal does "
      "(status 128 + the signal), also as the "
      "first process of a PID namespace. "
      "A Ctrl-C, quit or SIGHUP that the caller ignores, as a shell does for a job in the background and "
      "nohup "
      "for SIGHUP, stays ignored.\n"
      "Input is read a line at a time, and no more is taken than the lines used: the rest is left to whoever "
      "reads it next.");
  app.require_subcommand(1);
  app.failure_message([](const CLI::App* parser, const CLI::Error& error) {
    return "lanprobe-host: " + Sentence(*parser, error) + "\n" + parser->help();
  });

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
  host::Console::SettleStandardStreams();
  host::Console::StopAtInterrupt();
  try {
    return host::Main(argc, argv);
  } catch (const std::exception& error) {
    host::Console::Tell(std::string("lanprobe-host: ") + error.what() + "\n");
    return host::kCannotRun;
  }
}
