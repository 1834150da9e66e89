// What the system's files say about an interface.
#pragma once

#include <memory>

#include "network/networkdevice.h"

// Gives the device its interface's name, settings, name servers, DHCP lease and counters. A lease
// file overrides the other sources, the interface's own address included, also with what it lacks.
void ReadInterfaceConfiguration(NetworkDevice* device, const char* interfaceName);

// While one lives, ReadInterfaceConfiguration reads the files that say the same for every interface
// (the name servers, the system-wide settings and the counters) once, when the first interface needs
// each, and gives every later interface what they said then: an identification that read them for
// each of many adapters would cost in proportion to the square of their number. Each thread has its
// own; an inner one takes the place of the outer while it lives.
class SharedSystemFiles {
 public:
  SharedSystemFiles();
  ~SharedSystemFiles();
  SharedSystemFiles(const SharedSystemFiles&) = delete;
  SharedSystemFiles& operator=(const SharedSystemFiles&) = delete;

  class Files;

 private:
  std::unique_ptr<Files> files_;
  Files* outer_;
};
