// A reader of files whose lines are a key and a value: shell variables, resolv.conf and their like.
#pragma once

#include <string>
#include <vector>

#include "network/symlist.h"
#include "network/txtfile.h"

class BasicConfFile : public txtFile {
 public:
  // Hands the first two words of each of the first 2000 lines to OnNewVariable; blanks, tabs and "="
  // separate words, and quotes mean nothing. "#" or ";" in the first column makes a line a comment.
  // A line ends at LF or CR LF; a carriage return anywhere else is kept. False when the file cannot be
  // opened.
  bool Load(const std::string& path);

  // The words between runs of separators; never an empty one.
  static std::vector<std::string> Tokenize(const std::string& text, const std::string& separators);

  void dump() const { variables.dump(); }

 protected:
  // Keeps the pair in `variables`, unless a reader has a better place for it.
  virtual void OnNewVariable(const std::string& key, const std::string& value);

  symlist variables;
};
