// The ten exported functions: the component's life, and the wall that no exception gets past.
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "framework/activity.h"
#include "framework/answerstack.h"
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

Activity commands;                          // Other than cancels.
thread_local Activity cancelsOfThisThread;  // Whose answer is still being made.

// A call from the callback must not delete the component under the command that sent the event. A
// cancel of another thread is no such command: the component lock makes the call wait for its answer.
void RequireNoCommand() {
  if (commands.UnderWay() || cancelsOfThisThread.UnderWay())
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

// Puts on the stack what the work makes of the component, or the error that stopped it. A guarded work
// holds the component lock, so that no other thread deletes what it uses.
template <class Work>
char* Answer(const char* function, AnswerStack& stack, Work work, bool guarded = false) noexcept {
  char* held = nullptr;
  ReportingFailure(function, [&] {
    std::string answer;
    {
      std::unique_lock lock(ComponentLock(), std::defer_lock);
      if (guarded) lock.lock();
      try {
        answer = pTestComponent ? work(*pTestComponent) : UninitializedTCException();
      } catch (...) {
        answer = CaughtErrorXml();
      }
    }
    held = stack.Push(answer);
  });
  return held;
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

std::unique_ptr<TestComponent> LoadComponent(const std::string& path) {
  iptstream stream(path.c_str());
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

std::recursive_mutex& ComponentLock() {
  static std::recursive_mutex lock;
  return lock;
}

bool IsInitialized() { return pTestComponent != nullptr; }

void Initialize(const char* configurationXml) {
  ReportingFailure(__func__, [&] {
    const std::lock_guard lock(ComponentLock());
    RequireNoCommand();
    DropComponent();
    const XmlObject configuration(Required(configurationXml));
    const std::string path = configuration.GetAttributeValue(kPersistentFilename);
    pTestComponent = FileExists(path) ? LoadComponent(path).release() : CreateTestComponent(configurationXml);
    if (configuration.GetAttributeValue("debugEnabled") == "1") EnableDebugOutput(true);
    pTestComponent->SetComponentName(configuration.GetAttributeValue(xmldef::component));
    pTestComponent->Initialize();
  });
}

void Uninitialize(const char* configurationXml) {
  ReportingFailure(__func__, [&] {
    const std::lock_guard lock(ComponentLock());
    if (pTestComponent == nullptr) return;
    RequireNoCommand();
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
    const auto cancel = cancelsOfThisThread.Enter();
    return Answer(__func__, executeXMLCommandResultStack, execute, true);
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
    if (!marked) (void)ReplaceWholeFile(path, std::string(kDiagVersionXml) + '\n');
  });
}
