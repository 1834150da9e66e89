// The only file of the tests that knows the build directory.
#include "tests/support/paths.h"

namespace support {

std::string BuildPath(const std::string& relative) { return BUILD_DIR "/" + relative; }

}  // namespace support
