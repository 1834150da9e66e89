// Where the network configuration files lie, and which of their keys matter.
#include "network/configfiles.h"

#include <initializer_list>
#include <string_view>

#include "platform/zelcommon/text.h"
#include "platform/zelcommon/trace.h"

namespace {

struct KnownKey {
  std::string_view key;
  std::string& field;
};

// The shell takes one pair of matching quotes around a value away. Anything else, such as a quote of
// the same kind inside, or one without its match, stays as read.
std::string ShellValue(const std::string& value) {
  const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                      value.find(value.front(), 1) == value.size() - 1;
  return quoted ? value.substr(1, value.size() - 2) : value;
}

// For the files that the shell reads; not for resolv.conf, in which quotes are no syntax.
void Store(const std::string& key, const std::string& value, std::initializer_list<KnownKey> knownKeys) {
  for (const KnownKey& known : knownKeys) {
    if (known.key == key) known.field = ShellValue(value);
  }
}

}  // namespace

bool ifcfg_eth::Load(const char* interfaceName) {
  return BasicConfFile::Load(std::string("/etc/sysconfig/network-scripts/ifcfg-") + interfaceName);
}

void ifcfg_eth::OnNewVariable(const std::string& key, const std::string& value) {
  if (key == "ONBOOT") onBoot = ShellValue(value) == "no" ? "Disabled" : "Enabled";
  Store(key, value,
        {{"DEVICE", device},
         {"BOOTPROTO", bootproto},
         {"BROADCAST", broadcast},
         {"IPADDR", ipaddr},
         {"NETMASK", netmask},
         {"NETWORK", network}});
}

bool resolv_conf::Load() { return BasicConfFile::Load("/etc/resolv.conf"); }

void resolv_conf::OnNewVariable(const std::string& key, const std::string& value) {
  if (key != "nameserver") return;
  std::string* const servers[] = {&nameserver1, &nameserver2, &nameserver3};
  if (nameserverCount < std::ssize(servers)) *servers[nameserverCount] = value;
  ++nameserverCount;
}

void Networking::OnNewVariable(const std::string& key, const std::string& value) {
  Store(key, value, {{"GATEWAY", gateway}, {"HOSTNAME", hostname}});
}

bool dhcpc_eth::Load(const char* interfaceName) {
  const std::string first = strprintf("/etc/dhcpc/dhcpcd-%s.info", interfaceName);
  if (BasicConfFile::Load(first)) {
    dbgprintf("dhcpc_eth path = %s\n", first.c_str());
    return true;
  }
  const std::string second = strprintf("/var/lib/dhcpcd/dhcpcd-%s.info", interfaceName);
  dbgprintf("dhcpc_eth path = %s\n", second.c_str());
  return BasicConfFile::Load(second);
}

void dhcpc_eth::OnNewVariable(const std::string& key, const std::string& value) {
  Store(key, value,
        {{"BROADCAST", broadcast},
         {"IPADDR", ipaddr},
         {"NETMASK", netmask},
         {"NETWORK", network},
         {"DHCPSID", dhcpsid},
         {"DHCPGIADDR", dhcpgiaddr},
         {"DHCPCHADDR", dhcpchaddr},
         {"LEASETIME", leasetime},
         {"RENEWALTIME", renewaltime},
         {"REBINDTIME", rebindtime},
         {"GATEWAY", gateway},
         {"DOMAIN", domain},
         {"DNS", dns}});
}
