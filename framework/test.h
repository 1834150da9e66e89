// The base of every test: its identity, the state of its run, its parameters and its prompts.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "framework/parameter.h"
#include "framework/prompt.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/persistence.h"
#include "platform/zelcommon/timing.h"
#include "platform/zelcommon/xmlobject.h"

class ConcurrentPrompt;
class Device;

// What the catalog tells the host about a test. The framework itself acts on two of them.
struct TestFlags {
  bool interactive = false;  // Only such a test may prompt.
  bool requiresMedia = false;
  bool requiresEquipment = false;
  bool requiresWindow = false;
  bool quick = false;
  bool complete = false;
  bool localOnly = false;
  bool singleThread = false;
  bool fieldtest = false;
  bool destructive = false;
  bool runMeNow = false;
  bool romTest = false;  // Never retried.
};

// A test class sets its caption, description and flags in its constructor, and implements DoRun.
class Test : public Persistent, protected TestFlags {
 public:
  static constexpr int kDefaultRetries = 1;
  static constexpr int kMostRetries = 5;

  Test();
  Test(std::string testName, Device* owner);

  // The copy belongs to the same device and points to the source's parameters. It has no output, and
  // a prompt of its own.
  Test(const Test& other);
  ~Test() override;

  void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;

  // ---- What a test class supplies.

  // Whether the device is busy, and its other tests blocked, while this one runs.
  virtual bool LocksDevice() { return false; }
  virtual bool IsBlocked() const;

  // The catalog entry, as an element and as its text.
  virtual XmlObject CatalogEntry() const;
  std::string GetXmlString() const { return CatalogEntry().GetXmlString(); }

  // Describes the parameters and lists them with AddParameter. Called when the test is added to its
  // device, and on every run.
  virtual void SetParameters() {}

  // Once per run, around the tries. DoCleanup is skipped when an error ends the run.
  virtual void DoSetup(const XmlObject& /*command*/) {}
  virtual void DoCleanup(const XmlObject& /*command*/) {}

  // One try: true when it passed. A failure with a reason is a ZelError; anything else that is thrown
  // ends the run without further tries.
  virtual bool DoRun(const XmlObject& command) = 0;

  // ---- Running.

  // Carries out a `runTest` command, to which it adds the number of the try, and returns the
  // `testResult`. Throws ZelError only without a device or without a way to the host. A cancel that is
  // set when it starts cancels it: the caller forgets an earlier one before it tells the host of the
  // start, so that a cancel sent while the host hears of it counts.
  std::string Run(XmlObject& command);

  // Parameters and one try, without state or events. Catches nothing.
  bool DirectDoRun(const XmlObject& command);

  // May be called from any thread. The run looks at the flag before each try and after the last.
  void Cancel() { canceled = true; }
  void ForgetCancel() { canceled = false; }
  bool IsCanceled() const { return canceled; }

  // Changes of state. Those that end the run return its `testResult`.
  void Begin();
  std::string Block();
  std::string Abort();
  std::string Pass();
  std::string Fail();
  std::string HandleError(const std::string& message);  // Fails with an internal error.

  // Records the reason for Fail, with the device's description and the CPU added to its text.
  void SetErrorObject(const ZelError& error);

  // ---- Telling the host.

  XmlObject CreateEventObject(const std::string& tag) const;
  XmlObject GetTestResult();  // Clears the output.

  // Each sends a `diagUpdate`.
  void SetProgress(unsigned int done, unsigned int of);
  void SetOperationCaption(const std::string& text);

  // ---- Asking the operator. A test that is not interactive gets a ZelError.

  // The answer's text, and the number that it starts with: the index of the button, 0 for no answer.
  std::string PromptUserText(const std::string& text, const std::vector<std::string>& buttons,
                             const std::string& type, const std::string& width, const std::string& height);
  int PromptUser(const std::string& text, const std::vector<std::string>& buttons, const std::string& type,
                 const std::string& width, const std::string& height);

  // An empty text after the first makes no button.
  int PromptUser(const std::string& text, const std::string& first, const std::string& second = "",
                 const std::string& third = "", const std::string& fourth = "");

  // These return at once. The test owns the prompt.
  ConcurrentPrompt* ConcurrentPromptUser(const std::string& text, const std::vector<std::string>& buttons,
                                         const std::string& type, const std::string& width,
                                         const std::string& height);
  ConcurrentPrompt* startSuperLEDPrompt();

  // The caption of the device that the operator chose; empty for an answer outside the table.
  static std::string SuperLEDResponseString(const ConcurrentPrompt* answered);

  // Deletes the current prompt and takes ownership of the replacement. The current prompt itself
  // changes nothing; null stands for a plain Prompt.
  void SwitchPrompt(Prompt* replacement);

  // ---- Accessors.

  const std::string& GetName() const { return name; }
  const std::string& GetCaption() const { return caption; }
  Device* GetDevice() const { return device; }
  int GetLoop() const { return loop; }
  int GetRecordNum() const { return recordNum; }
  int GetCurrentTry() const { return currentTry; }  // From 1; 0 before the first run.
  void SetStatus(const std::string& state);         // Sends no event.
  void SetNoCaption(bool on) { noCaption = on; }
  void AddParameter(Parameter* parameter) { parameters.Insert(parameter); }  // Not owned.
  void ClearOutput() { output.str(""); }

  // For the copy of a device: cuts this copy's ties to the source's device and parameters.
  void BindTo(Device* owner);

 protected:
  std::string caption;
  std::string description;
  std::ostringstream output;  // The text that the current try adds to the result.
  int disableUITime = 0;      // In the catalog when above 0.
  std::string unavailable;    // In the catalog when not empty.

 private:
  std::string GetStatus() const;
  void SendUpdate() const;
  std::string RunSteps(XmlObject& command);
  bool RunTries(XmlObject& command);
  void RecordCpu();

  std::string name;
  Device* device = nullptr;

  // A `cancelTest` on another thread touches these three.
  std::atomic<int> loop = 0;
  std::atomic<int> recordNum = 0;
  std::atomic<bool> canceled = false;

  // A concurrent prompt changes the status while the test reports its progress.
  mutable std::mutex statusMutex;
  std::string status;

  int retries = 0;
  int currentTry = 0;
  int percentComplete = 0;
  XmlObject errorObject;  // Without a tag when the run has no error.
  std::string operationCaption;
  int cpu = 0;  // Where the last try ended.
  bool noCaption = false;
  bool superLedTest = false;
  ParameterList parameters;
  TickTimer timer;
  std::unique_ptr<Prompt> prompt = std::make_unique<Prompt>();
  std::vector<std::unique_ptr<ConcurrentPrompt>> concurrentPrompts;
};
