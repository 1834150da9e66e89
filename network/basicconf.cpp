// Splitting of configuration files into keys and values.
#include "network/basicconf.h"

#include <fstream>

#include "platform/zelcommon/text.h"
#include "platform/zelcommon/trace.h"

namespace {

constexpr int kMaxLines = 2000;

// The numbers by which the two traces of a load are known in logs.
constexpr int kOpeningTraceLine = 137;
constexpr int kClosingTraceLine = 163;

}  // namespace

bool BasicConfFile::Load(const std::string& path) {
  dbgprintf("basicconf line %d, filename = \"%s\"\n", kOpeningTraceLine, path.c_str());
  std::ifstream stream(path);

  int validLines = 0;
  std::string line;
  for (int linesRead = 0; linesRead < kMaxLines && std::getline(stream, line); ++linesRead) {
    // A file written with CR LF line ends; any other carriage return is part of the text.
    if (!stream.eof() && line.ends_with('\r')) line.pop_back();
    dbgprintf("read %d: %s\n", static_cast<int>(line.size()), line.c_str());
    if (line.starts_with('#') || line.starts_with(';')) continue;

    const std::vector<std::string> words = Tokenize(line, " \t=\n");
    if (words.size() < 2) continue;
    OnNewVariable(words[0], words[1]);
    ++validLines;
  }

  dbgprintf("basicconf line %d, numberOfValidLinesParsed = %d\n", kClosingTraceLine, validLines);
  return stream.is_open();
}

std::vector<std::string> BasicConfFile::Tokenize(const std::string& text, const std::string& separators) {
  std::vector<std::string> words;
  for (StringTokenizer tokenizer(text, separators); tokenizer.HasMoreTokens();) {
    if (std::string word = tokenizer.NextToken(); !word.empty()) words.push_back(std::move(word));
  }
  return words;
}

void BasicConfFile::OnNewVariable(const std::string& key, const std::string& value) {
  variables.AddVariable(key, value);
}
