// The interface of liblanprobe.so, for the programs that load it.
//
// The order of calls is: InitializeTCTranslator and SetDataRepositoryProvider if wanted, Initialize,
// SetCallback, any number of commands, Uninitialize. No function throws.
//
// The host makes one call at a time, with one exception: while a test runs it may send `cancelTest`,
// from the callback or from another thread. What would delete the running test is refused: `id`,
// Initialize and Uninitialize. A cancel from another thread never waits, so the callback may wait for
// the thread that sends it: while Initialize, Uninitialize or `id` runs it finds nothing to cancel, and
// Initialize and Uninitialize are refused while such a cancel's event is in the callback.
#pragma once

#include <string>

class DataRepository;

// Receives an event (`diagEvent`, `diagUpdate` or `diagPrompt`). Returns null, or a text allocated
// with new[] that the library releases. A prompt is answered with an element whose `value`
// attribute is the index, from 0, of the chosen option.
using LanprobeCallback = char* (*)(const char* eventXml);

#pragma GCC visibility push(default)
extern "C" {

// Loads the message catalogs below the given directory. Null does nothing.
void InitializeTCTranslator(const char* path);

// Hands the provider on to the platform library.
void SetDataRepositoryProvider(DataRepository* (*provider)());

// Drops the current component and makes a new one. The configuration is one element of any name:
//   persistentFilename  the component is reloaded from this file, if it exists
//   debugEnabled        "1" switches traces on
//   component           the name that events carry
// After a bad configuration or a damaged file IsInitialized is false; the reason is on standard error.
void Initialize(const char* configurationXml);

// Saves the component to the configuration's `persistentFilename`, if there is one, and drops it.
// If it cannot be saved, the earlier file and the component both stay, and the reason is on standard
// error. The configuration may be null.
void Uninitialize(const char* configurationXml);

bool IsInitialized();

// Needed after every Initialize. The answer is valid until FreeLastSetCallbackResult.
char* SetCallback(LanprobeCallback callback);

// Carries out one command. The answer, an `error` element if the command could not be carried out,
// is valid until FreeLastExecuteXMLCommandResult. It is null only when memory has run out.
char* ExecuteXMLCommand(const char* commandXml);

// Each releases the newest answer of its kind that is still held, preferring those that were given
// to the calling thread. Answers outlive Uninitialize.
void FreeLastSetCallbackResult();
void FreeLastExecuteXMLCommandResult();

// In factory mode on the diagnostics boot medium, leaves the library's version in the file
// NAME.failure.version in the current directory, unless it exists. NAME is the last path component
// of the given name, and must contain ".so".
void CreateTestComponentFailureLogFile(const std::string& componentName);
}
#pragma GCC visibility pop
