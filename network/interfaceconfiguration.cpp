// Copies what the system's files say about an interface into its device.
#include "network/interfaceconfiguration.h"

#include "network/configfiles.h"
#include "network/devprocfile.h"
#include "platform/zelcommon/trace.h"

namespace {

void ReadIfcfgFile(NetworkDevice* device, const char* interfaceName) {
  ifcfg_eth script;
  script.Load(interfaceName);
  device->SetBroadcastIP(script.broadcast);
  device->SetOnBoot(script.onBoot);
  device->SetNetwork(script.network);
  device->SetNetMask(script.netmask);
  device->SetProtocol(script.bootproto);
}

void ReadResolvConf(NetworkDevice* device) {
  resolv_conf resolver;
  resolver.Load();
  device->SetprimaryDNS(resolver.nameserver1);
  device->SetsecondaryDNS(resolver.nameserver2);
  device->SettertinaryDNS(resolver.nameserver3);
}

void ReadSysconfigNetwork(NetworkDevice* device) {
  Networking settings;
  settings.Load("/etc/sysconfig/network");
  device->Setgateway(settings.gateway);
  device->Sethostname(settings.hostname);
}

void ReadDhcpcdInfo(NetworkDevice* device, const char* interfaceName) {
  dhcpc_eth lease;
  if (!lease.Load(interfaceName)) return;
  device->SetBroadcastIP(lease.broadcast);
  device->SetNetwork(lease.network);
  device->SetNetMask(lease.netmask);
  device->Setgateway(lease.gateway);
  device->SetIPAddress(lease.ipaddr);
  device->SetDHCPSID(lease.dhcpsid);
  device->SetDHCPGIADDR(lease.dhcpgiaddr);
  device->SetDHCPMAC(lease.dhcpchaddr);
  device->SetDHCPLease(lease.leasetime);
  device->SetDHCPRenew(lease.renewaltime);
  device->SetDHCPDHCPRebind(lease.rebindtime);
}

void ReadInterfaceStatistics(NetworkDevice* device, const char* interfaceName) {
  device->SetInterface(interfaceName);

  DevProcFile statistics;
  statistics.Load("/proc/net/dev", interfaceName);
  const NetworkInterface* counters = statistics.GetInterface(interfaceName);
  if (!counters) {
    dbgprintf("\tno such interface found: %s\n", interfaceName);
    return;
  }
  device->Settx_packets(counters->Gettx_packets());
  device->Setrx_bytes(counters->Getrx_bytes());
  device->Settx_bytes(counters->Gettx_bytes());
  device->Setrx_errors(counters->Getrx_errors());
  device->Settx_errors(counters->Gettx_errors());
  device->Setrx_dropped(counters->Getrx_dropped());
  device->Settx_dropped(counters->Gettx_dropped());
  device->Setrx_multicast(counters->Getrx_multicast());
  device->Setrx_compressed(counters->Getrx_compressed());
  device->Settx_compressed(counters->Gettx_compressed());
  device->Setrx_length_errors(counters->Getrx_length_errors());
  device->Setrx_over_errors(counters->Getrx_over_errors());
  device->Setrx_crc_errors(counters->Getrx_crc_errors());
  device->Setrx_frame_errors(counters->Getrx_frame_errors());
  device->Setrx_fifo_errors(counters->Getrx_fifo_errors());
  device->Setrx_missed_errors(counters->Getrx_missed_errors());
  device->Settx_aborted_errors(counters->Gettx_aborted_errors());
  device->Settx_carrier_errors(counters->Gettx_carrier_errors());
  device->Settx_heartbeat_errors(counters->Gettx_heartbeat_errors());
  device->Settx_window_errors(counters->Gettx_window_errors());
}

}  // namespace

// A file that is missing is no error, so the readers above ignore whether theirs could be loaded.
void ReadInterfaceConfiguration(NetworkDevice* device, const char* interfaceName) {
  ReadIfcfgFile(device, interfaceName);
  ReadResolvConf(device);
  ReadSysconfigNetwork(device);
  ReadDhcpcdInfo(device, interfaceName);
  ReadInterfaceStatistics(device, interfaceName);
}
