// The ten exported functions: the component's life, and the wall that no exception gets past.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/activity.h"
#include "framework/answerstack.h"
#include "framework/componentgate.h"
#include "framework/failure.h"
#include "framework/fileutil.h"
#include "framework/testcomponent.h"
#include "framework/version.h"
#include "include/lanprobe.h"
#include "platform/zelcommon/files.h"
#include "platform/zelcommon/platform.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/trace.h"
#include "platform/zelcommon/translate.h"
#include "platform/zelcommon/xmldef.h"

extern "C" {
TestComponent* pTestComponent = nullptr;
LANPROBE_EXPORT AnswerStack executeXMLCommandResultStack;
LANPROBE_EXPORT AnswerStack setCallbackResultStack;
}

namespace {

constexpr char kPersistentFilename[] = "persistentFilename";

Activity commands;  // Other than cancels, on every thread.

// A call from the callback must not delete the component under the command that sent the event. The
// cancels of other threads are the gate's (framework/componentgate.h). Checked before the change begins,
// so that a refused call does not make them answer that there is nothing to cancel.
void RequireNoCommand() {
  if (commands.UnderWay() || CancelsOfThisThread())
    throw ComponentBusy("a command has not been answered yet");
}

// Inside a catch block.
std::string CaughtErrorXml() {
  try {
    throw;
  } catch (const ZelWarning& error) {
    return error.GetXml();
  } catch (...) {
    return InternalError(ThrownText().value_or("")).GetXml();
  }
}

// For the functions that have no answer to put a failure in.
template <class Work>
void ReportingFailure(const char* function, Work work) noexcept {
  try {
    try {
      work();
    } catch (...) {
      StreamPrintf(stderr, "liblanprobe: %s: %s\n", function, CaughtErrorXml().c_str());
    }
  } catch (...) {
    StreamPrintf(stderr, "liblanprobe: %s: out of memory\n", function);
  }
}

std::string UninitializedTCException() { return ZelError("Uninitialized Test Component").GetXml(); }

// Puts on the stack the answer that the work makes, or the error that stopped it.
template <class Work>
char* Push(const char* function, AnswerStack& stack, Work work) noexcept {
  char* held = nullptr;
  ReportingFailure(function, [&] {
    std::string answer;
    try {
      answer = work();
    } catch (...) {
      answer = CaughtErrorXml();
    }
    held = stack.Push(answer);
  });
  return held;
}

// Puts on the stack what the work makes of the component.
template <class Work>
char* Answer(const char* function, AnswerStack& stack, Work work) noexcept {
  return Push(function, stack,
              [&] { return pTestComponent ? work(*pTestComponent) : UninitializedTCException(); });
}

// What a cancel answers while another thread changes the component: there is nothing to cancel, the
// component or the device being not there yet or no more.
std::string NothingToCancel(ComponentChange change, const char* commandXml) {
  if (change == ComponentChange::kLife) return UninitializedTCException();
  return TestComponent::DeviceNotFoundAnswer(XmlObject(commandXml));
}

// Whether the command can be sent from another thread while a command of the host's runs.
bool IsCancel(const char* commandXml) noexcept {
  if (commandXml == nullptr) return false;
  try {
    return compare_nocase(XmlObject(commandXml).GetTag(), xmldef::cancelTest) == 0;
  } catch (...) {
    return false;  // The dispatcher answers the fault.
  }
}

std::string Required(const char* xml) {
  if (xml == nullptr) throw FrontendError("No XML was given", "");
  return xml;
}

// Whether the failure to open the component file says that there is none to read: it is not there, or may
// not be read. Only the open says so: a read that fails once the file is open fails for a file that is
// there.
bool NamesNoReadableFile(int openingError) {
  return openingError == ENOENT || openingError == ENOTDIR || openingError == EACCES ||
         openingError == EPERM || openingError == ELOOP || openingError == ENAMETOOLONG;
}

// The component in the file, or none when it names no readable file. A file that the link rule refuses is
// none either, and standard error says why. Whether the file is there is known only from reading it, so
// that nothing can be swapped in between. A file that is there but cannot be read whole is damaged, as
// one that does not hold a component is: no component, and the file stays as it is. So is one that
// another process's lease holds past its bound.
std::unique_ptr<TestComponent> LoadComponent(const std::string& path) {
  if (path.empty()) return nullptr;
  std::string why;
  std::optional<FileIdentity> opened;
  std::optional<std::string> content = ReadByLinkRule(path, &why, &opened);
  if (!content) {
    const int error = errno;
    const bool there = opened || error == EWOULDBLOCK;  // It opened, or a lease held it past its bound.
    if (!there && !why.empty())
      StreamPrintf(stderr, "liblanprobe: Initialize: %s; a new component is made instead\n",
                   FileDetail(path, why).c_str());
    if (!there && (!why.empty() || NamesNoReadableFile(error))) return nullptr;
    throw ZelError("Could not read the persistent file",
                   why.empty() ? path + ": it cannot be read whole (" + std::strerror(error) + ")"
                               : FileDetail(path, why));
  }
  iptstream stream(path.c_str(), std::move(*content));
  std::unique_ptr<TestComponent> component;
  stream >> component;
  stream.close();
  return component;
}

void SaveComponent(const std::string& path) {
  optstream stream(path.c_str());
  stream << pTestComponent;
  stream.close();
}

void DropComponent() {
  if (pTestComponent == nullptr) return;
  pTestComponent->Uninitialize();
  delete pTestComponent;
  pTestComponent = nullptr;
}

}  // namespace

bool IsInitialized() { return pTestComponent != nullptr; }

void Initialize(const char* configurationXml) {
  ReportingFailure(__func__, [&] {
    RequireNoCommand();
    const Changing life(ComponentChange::kLife);
    DropComponent();
    const XmlObject configuration(Required(configurationXml));
    const std::string path = configuration.GetAttributeValue(kPersistentFilename);
    pTestComponent = LoadComponent(path).release();
    if (pTestComponent == nullptr) pTestComponent = CreateTestComponent(configurationXml);
    if (configuration.GetAttributeValue("debugEnabled") == "1") EnableDebugOutput(true);
    pTestComponent->SetComponentName(configuration.GetAttributeValue(xmldef::component));
    pTestComponent->Initialize();
  });
}

void Uninitialize(const char* configurationXml) {
  ReportingFailure(__func__, [&] {
    if (pTestComponent == nullptr) return;
    RequireNoCommand();
    const Changing life(ComponentChange::kLife);
    if (pTestComponent == nullptr) return;  // Another thread's Uninitialize came first.
    if (configurationXml != nullptr) {
      const std::string path = XmlObject(configurationXml).GetAttributeValue(kPersistentFilename);
      if (!path.empty()) SaveComponent(path);
    }
    DropComponent();
  });
}

char* SetCallback(LanprobeCallback callback) {
  return Answer(__func__, setCallbackResultStack, [&](TestComponent& component) {
    component.SetCallback(callback);
    XmlObject answer = XmlObject::WithTag(xmldef::diagOutput);
    answer.SetAttribute(xmldef::type, xmldef::setCallback);
    answer.SetAttribute(xmldef::status, Translate("Success"));
    return answer.GetXmlString();
  });
}

char* ExecuteXMLCommand(const char* commandXml) {
  const auto execute = [&](TestComponent& component) {
    return component.ExecuteXMLCommand(Required(commandXml));
  };
  if (IsCancel(commandXml)) {
    const CancelUnderWay cancel;
    if (cancel.OtherChange() == ComponentChange::kNone)
      return Answer(__func__, executeXMLCommandResultStack, execute);
    // Another thread's change may be writing pTestComponent; the answer does without it.
    return Push(__func__, executeXMLCommandResultStack,
                [&] { return NothingToCancel(cancel.OtherChange(), commandXml); });
  }
  const auto command = commands.Enter();
  return Answer(__func__, executeXMLCommandResultStack, execute);
}

void FreeLastExecuteXMLCommandResult() { executeXMLCommandResultStack.Pop(); }

void FreeLastSetCallbackResult() { setCallbackResultStack.Pop(); }

void InitializeTCTranslator(const char* path) {
  if (path == nullptr) return;
  ReportingFailure(__func__, [&] {
    TranslatorInitialize(path);
    for (const char* catalog : {"qmr", "tebix", "tebok"}) TranslatorAddCatalog(catalog);
  });
}

void SetDataRepositoryProvider(DataRepository* (*provider)()) { setDataRepositoryProvider(provider); }

void CreateTestComponentFailureLogFile(const std::string& componentName) {
  ReportingFailure(__func__, [&] {
    // The name comes from a command, and must not lead out of the current directory.
    const std::string name = BaseName(componentName);
    if (!kovIsFactory() || !kovIsVuduzCD() || name.find(".so") == std::string::npos) return;
    const std::string path = "./" + name + ".failure.version";
    // An existing marker is never rewritten. A link planted under the name is no marker: it is
    // replaced, not written through. Result ignored: the marker is a courtesy to the factory line,
    // and the command's answer says what failed.
    struct stat status {};
    const bool marked = lstat(path.c_str(), &status) == 0 && !S_ISLNK(status.st_mode) && FileExists(path);
    if (!marked) (void)WriteAfresh(path, std::string(kDiagVersionXml) + '\n');
  });
}
