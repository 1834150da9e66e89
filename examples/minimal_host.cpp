// The smallest useful host: runs the link test of the device eth0 and prints the answers.
#include <lanprobe.h>

#include <cstdio>

void Send(const char* command) {
  if (const char* answer = ExecuteXMLCommand(command)) std::puts(answer);
  FreeLastExecuteXMLCommandResult();
}

int main() {
  Initialize(R"(<configuration component="liblanprobe.so"/>)");
  if (!IsInitialized()) return 1;
  SetCallback([](const char* /*event*/) -> char* { return nullptr; });
  FreeLastSetCallbackResult();

  Send("<id/>");
  Send(R"(<runTest device="eth0" test="linkTest"/>)");
  Uninitialize(nullptr);
}
