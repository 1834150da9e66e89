// Real message catalogs, compiled for one test.
#pragma once

#include <map>
#include <string>

#include "tests/support/scratch.h"

namespace support {

// Compiles the catalogs, each a name and its entries in gettext's source form, below the current
// directory. German is the user's language for as long as the object lives.
class GermanCatalogs {
 public:
  explicit GermanCatalogs(const std::map<std::string, std::string>& catalogs);
  ~GermanCatalogs();

 private:
  ScopedVariable locale_{"LC_ALL", "C.UTF-8"};
  ScopedVariable language_{"LANGUAGE", "de"};
};

}  // namespace support
