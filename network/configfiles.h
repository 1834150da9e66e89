// The readers of the system's network configuration files.
//
// Keys are matched exactly, the last occurrence counts, and a value is its first word. The files that
// the shell reads (all but resolv.conf) lose one pair of quotes around the whole value, as the shell
// takes it; other values are kept as they stand. Each Load is false, and leaves the fields empty, when
// its file cannot be opened.
#pragma once

#include <string>

#include "network/basicconf.h"

// An interface's configuration script, /etc/sysconfig/network-scripts/ifcfg-<interface>.
class ifcfg_eth : public BasicConfFile {
 public:
  bool Load(const char* interfaceName);

  std::string broadcast, device;
  std::string onBoot;  // "Disabled" for ONBOOT=no, "Enabled" for any other value
  std::string network, netmask, ipaddr, bootproto;

 protected:
  void OnNewVariable(const std::string& key, const std::string& value) override;
};

// The first three name servers of /etc/resolv.conf.
class resolv_conf : public BasicConfFile {
 public:
  bool Load();

  int nameserverCount = 0;
  std::string nameserver1, nameserver2, nameserver3;

 protected:
  void OnNewVariable(const std::string& key, const std::string& value) override;
};

// The system-wide settings, as in /etc/sysconfig/network.
class Networking : public BasicConfFile {
 public:
  std::string gateway, hostname;

 protected:
  void OnNewVariable(const std::string& key, const std::string& value) override;
};

// An interface's lease, dhcpcd-<interface>.info in /etc/dhcpc or else in /var/lib/dhcpcd.
class dhcpc_eth : public BasicConfFile {
 public:
  bool Load(const char* interfaceName);

  std::string ipaddr, network, netmask, broadcast, gateway, domain, dns;
  std::string dhcpsid, dhcpgiaddr, dhcpchaddr, leasetime, renewaltime, rebindtime;

 protected:
  void OnNewVariable(const std::string& key, const std::string& value) override;
};
