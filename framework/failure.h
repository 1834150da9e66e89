// How the framework turns what was thrown into an error for the host.
#pragma once

#include <optional>
#include <string>

#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/xmlobject.h"

class Device;

XmlObject ToElement(const ZelWarning& error);

// Cross-references the error to the host, whose command is at fault.
ZelError BlameFrontEnd(ZelError error);

// Cross-references the error to a test or diagnosis of the device; to the host when the device is null.
ZelError BlameStep(ZelError error, const Device* device, const std::string& step);

// "device, step", or the step alone when the device is null.
std::string DescribeStep(const Device* device, const std::string& step);

// The error that stands for a failure that was no ZelError.
ZelError InternalError(const std::string& detail);

// The error for a call that would delete what an unfinished command is using.
ZelError ComponentBusy(const std::string& detail);

// Inside a catch block: the C string, string or what() that was thrown; nothing for any other type.
std::optional<std::string> ThrownText();
