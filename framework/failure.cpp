// How the framework turns what was thrown into an error for the host.
#include "framework/failure.h"

#include <exception>

#include "framework/device.h"

XmlObject ToElement(const ZelWarning& error) { return XmlObject(error.GetXml()); }

ZelError BlameFrontEnd(ZelError error) {
  error.CrossReference("frontEnd", "frontEnd");
  return error;
}

// The reference pairs the device's class, not its name, with the step, so devices of one class
// share it.
ZelError BlameStep(ZelError error, const Device* device, const std::string& step) {
  if (device == nullptr) return BlameFrontEnd(error);
  error.CrossReference(device->GetClassName(), step);
  return error;
}

std::string DescribeStep(const Device* device, const std::string& step) {
  return device ? device->GetName() + ", " + step : step;
}

ZelError InternalError(const std::string& detail) {
  return BlameFrontEnd(ZelError("Velith Diagnostics internal error", detail));
}

ZelError ComponentBusy(const std::string& detail) {
  return BlameFrontEnd(ZelError("Component is busy", detail));
}

std::optional<std::string> ThrownText() {
  try {
    // Rethrowing when no exception is being handled ends the program through std::terminate, which
    // the handlers below cannot stop.
    throw;
  } catch (const char* text) {
    // A std::string cannot be built from a null pointer, so null becomes empty text.
    return text ? text : "";
  } catch (const std::string& text) {
    return text;
  } catch (const std::exception& exception) {
    return exception.what();
  } catch (...) {
    // Differs from empty text: Diagnosis::Run appends a separator for text, even empty, but
    // nothing here.
    return std::nullopt;
  }
}
