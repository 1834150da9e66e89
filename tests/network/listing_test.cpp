// What `id`, `catalog` and the host's `list` say of a machine of several Intel adapters, to the byte.
// The expected texts are fixtures: they change only when the answers are meant to change.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "sim/machine.h"
#include "sim/state_folder.h"
#include "tests/support/component.h"

namespace {

std::string Fixture(const std::string& name) {
  std::ifstream file(std::string(FIXTURES) + "/" + name);
  std::ostringstream text;
  text << file.rdbuf();
  EXPECT_TRUE(file) << name;
  return text.str();
}

// /proc/net is the calling process's own, so a mount over it covers only the process that makes it.
bool FixCounters() { return mount("net", "/proc/net", nullptr, MS_BIND, nullptr) == 0; }

// The host's `list`, with the same counters as this process.
std::string HostList() {
  const std::string output = "list.txt";
  const pid_t child = fork();
  if (child == 0) {
    if (FixCounters() && freopen(output.c_str(), "w", stdout) != nullptr) {
      execl(support::HostPath().c_str(), "lanprobe-host", "list", nullptr);
    }
    _exit(127);
  }
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_EQ(status, 0);
  std::ifstream file(output);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Every source of the answers is fixed: interface counters, configuration and lease files, the
// override tags and the skip list.
void FixTheSurroundings() {
  sim::WriteFile("./net/dev",
                 "title\ncompressed\n"
                 " eth0: 100 1 0 0 0 0 0 2 200 3 0 0 0 0 0 0\n"
                 " eth1: 101 4 5 6 7 8 9 10 201 11 12 13 14 15 16 17\n"
                 " eth2: 102 1 0 0 0 0 0 0 202 1 0 0 0 0 0 0\n"
                 " eth3: 103 1 0 0 0 0 0 0 203 1 0 0 0 0 0 0\n"
                 " eth4: 104 1 0 0 0 0 0 0 204 1 0 0 0 0 0 0\n");
  ASSERT_TRUE(FixCounters()) << std::strerror(errno);
  sim::WriteFile("/etc/resolv.conf", "nameserver 10.0.0.53\nnameserver 10.0.0.54\n");
  sim::WriteFile("/etc/sysconfig/network", "GATEWAY=10.77.0.1\nHOSTNAME=line-7\n");
  sim::WriteFile(
      "/etc/sysconfig/network-scripts/ifcfg-eth1",
      "BROADCAST=10.77.1.255\nNETWORK=10.77.1.0\nNETMASK=255.255.255.0\nBOOTPROTO=static\nONBOOT=yes\n");
  sim::WriteFile("/var/lib/dhcpcd/dhcpcd-eth2.info",
                 "IPADDR=10.77.2.9\nGATEWAY=10.77.2.1\nDHCPSID=10.77.2.2\nDHCPCHADDR=aa:bb\nLEASETIME=30\n");
  sim::WriteFile(
      "./overrides.xml",
      "<overrides><device vendorID='8086' deviceID='10D3'><PhyType>Fiber</PhyType></device></overrides>");
  sim::WriteFile("./nwtestskip.xml",
                 "<NetworkAdapterTests><Type><Name>82574L</Name><MacRangeCheckTest>No</MacRangeCheckTest>"
                 "<LEDTest>No</LEDTest></Type></NetworkAdapterTests>");
  setenv("ZEL_PCI_OVERRIDES", "overrides.xml", 1);
  setenv("ZEL_ONLINE", "1", 1);
}

TEST(Listing, AnswersAndTheHostsListAreUnchanged) {
  const std::string id = Fixture("intel-id.xml"), catalog = Fixture("intel-catalog.xml"),
                    list = Fixture("intel-list.txt");
  const sim::Machine machine({"8086:105e", "8086:105e,slot=3", "8086:10d3", "8086:1229,ip=none", "8086:10fb",
                              "8086:1048,subsystem=8086:a01f"});
  FixTheSurroundings();

  {
    support::Component component;
    EXPECT_EQ(component.Execute("<id/>") + '\n', id);
    EXPECT_EQ(component.Execute("<catalog/>") + '\n', catalog);
  }
  EXPECT_EQ(HostList(), list);

  umount("/proc/net");
  unsetenv("ZEL_ONLINE");
  unsetenv("ZEL_PCI_OVERRIDES");
}

}  // namespace
