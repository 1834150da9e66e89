// The only file that sees the version chosen at build time.
#include "framework/version.h"

#include <string>

#include "framework/export.h"

#define VERSION_TEXT LANPROBE_VERSION " (x86_64)"

const char kDiagVersionXml[] = "<diagVersion>" VERSION_TEXT "</diagVersion>";

extern "C" {
LANPROBE_EXPORT std::string zel_version = "VizeduzevVersion " VERSION_TEXT;
}
