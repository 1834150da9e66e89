// Parsing of the three layouts that /proc/net/dev has had.
#include "network/devprocfile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "network/netxml.h"
#include "platform/zelcommon/streams.h"
#include "platform/zelcommon/trace.h"

namespace {

using Counter = uint64_t NetworkInterface::*;

struct NamedCounter {
  const char* name;
  Counter counter;
};

constexpr NamedCounter kCounters[] = {
    {netxml::rx_packets, &NetworkInterface::rx_packets},
    {netxml::tx_packets, &NetworkInterface::tx_packets},
    {netxml::rx_bytes, &NetworkInterface::rx_bytes},
    {netxml::tx_bytes, &NetworkInterface::tx_bytes},
    {netxml::rx_errors, &NetworkInterface::rx_errors},
    {netxml::tx_errors, &NetworkInterface::tx_errors},
    {netxml::rx_dropped, &NetworkInterface::rx_dropped},
    {netxml::tx_dropped, &NetworkInterface::tx_dropped},
    {netxml::rx_multicast, &NetworkInterface::rx_multicast},
    {netxml::rx_compressed, &NetworkInterface::rx_compressed},
    {netxml::tx_compressed, &NetworkInterface::tx_compressed},
    {netxml::collisions, &NetworkInterface::collisions},
    {netxml::rx_length_errors, &NetworkInterface::rx_length_errors},
    {netxml::rx_over_errors, &NetworkInterface::rx_over_errors},
    {netxml::rx_crc_errors, &NetworkInterface::rx_crc_errors},
    {netxml::rx_frame_errors, &NetworkInterface::rx_frame_errors},
    {netxml::rx_fifo_errors, &NetworkInterface::rx_fifo_errors},
    {netxml::rx_missed_errors, &NetworkInterface::rx_missed_errors},
    {netxml::tx_aborted_errors, &NetworkInterface::tx_aborted_errors},
    {netxml::tx_carrier_errors, &NetworkInterface::tx_carrier_errors},
    {netxml::tx_fifo_errors, &NetworkInterface::tx_fifo_errors},
    {netxml::tx_heartbeat_errors, &NetworkInterface::tx_heartbeat_errors},
    {netxml::tx_window_errors, &NetworkInterface::tx_window_errors},
};

// Each layout added columns to the one before, without changing their order.
struct Column {
  Counter counter;
  int sinceVersion;
};

constexpr Column kColumns[] = {
    {&NetworkInterface::rx_bytes, 2},          {&NetworkInterface::rx_packets, 1},
    {&NetworkInterface::rx_errors, 1},         {&NetworkInterface::rx_dropped, 1},
    {&NetworkInterface::rx_fifo_errors, 1},    {&NetworkInterface::rx_frame_errors, 1},
    {&NetworkInterface::rx_compressed, 3},     {&NetworkInterface::rx_multicast, 3},
    {&NetworkInterface::tx_bytes, 2},          {&NetworkInterface::tx_packets, 1},
    {&NetworkInterface::tx_errors, 1},         {&NetworkInterface::tx_dropped, 1},
    {&NetworkInterface::tx_fifo_errors, 1},    {&NetworkInterface::collisions, 1},
    {&NetworkInterface::tx_carrier_errors, 1}, {&NetworkInterface::tx_compressed, 3},
};

constexpr int kLineSize = 600;

// The text before the colon, less its spaces; the length of that text is returned too.
std::string NameOf(const char* line, size_t& nameLength) {
  nameLength = std::strcspn(line, ":\n");
  std::string name(line, nameLength);
  std::erase(name, ' ');
  return name;
}

}  // namespace

void NetworkInterface::init() { *this = {.name = "uninitialized"}; }

void NetworkInterface::dump() const {
  if (!DebugOutputEnabled()) return;
  std::ostringstream dump;
  dump << "** dump of " << name << "**\n";
  for (const NamedCounter& row : kCounters) dump << ' ' << row.name << " = " << this->*row.counter << '\n';
  StreamWrite(stdout, dump.str());
}

bool DevProcFile::Load(const char* path, std::string_view onlyInterface) {
  if (!open(path, "re")) return false;
  interfaces.clear();

  constexpr int kHeadingsLine = 2;  // It follows a title.
  char line[kLineSize];
  for (int number = 1; ReadString(line, sizeof line); ++number) {
    if (number == kHeadingsLine) procVersion = GetProcVersion(line);
    if (number > kHeadingsLine) {
      size_t nameLength = 0;
      if (!onlyInterface.empty() && NameOf(line, nameLength) != onlyInterface) continue;
      GetDevFields(line);
      interfaces.push_back(current);
    }
  }
  return true;
}

int DevProcFile::GetProcVersion(std::string_view line) {
  if (line.find("compressed") != std::string_view::npos) return 3;
  return line.find("bytes") != std::string_view::npos ? 2 : 1;
}

void DevProcFile::GetDevFields(const char* line) {
  current.init();
  size_t nameLength = 0;
  current.name = NameOf(line, nameLength);
  if (line[nameLength] != ':') return;

  const char* numbers = line + nameLength + 1;
  for (const Column& column : kColumns) {
    if (column.sinceVersion > procVersion) continue;
    // At a text that is no number this gives 0 and does not advance, so the rest stay 0 too.
    char* end = nullptr;
    current.*column.counter = std::strtoull(numbers, &end, 10);
    numbers = end;
  }
}

const NetworkInterface* DevProcFile::GetInterface(const std::string& name) const {
  const auto found = std::ranges::find(interfaces, name, &NetworkInterface::name);
  return found == interfaces.end() ? nullptr : &*found;
}
