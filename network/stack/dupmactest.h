// The duplicate MAC test: records addresses in ./dupmaclist.xml, and fails one that stands there twice.
#pragma once

#include "network/stack/networktest.h"

class DupMACTest : public PersistentClass<DupMACTest, NetworkTest> {
 public:
  static constexpr char kClassName[] = "DupMACTest";

  DupMACTest() = default;
  explicit DupMACTest(NetworkDevice* adapter);

  // Adds an address at most once, and never changes a list that it cannot read. A list that holds an
  // XML declaration or comments keeps them, and its layout. An adapter without a well-formed address
  // passes. The list is not locked: one run at a time in a directory.
  bool DoRun(const XmlObject& command) override;
};
