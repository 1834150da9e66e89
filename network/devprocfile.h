// The kernel's interface statistics, /proc/net/dev.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "network/txtfile.h"

// One interface's line. A counter that the file does not carry stays 0.
struct NetworkInterface {
  // Names the record "uninitialized" and zeroes its counters.
  void init();

  // Writes the record to standard output, when debug output is on.
  void dump() const;

  std::string Gettx_packets() const { return std::to_string(tx_packets); }
  std::string Getrx_bytes() const { return std::to_string(rx_bytes); }
  std::string Gettx_bytes() const { return std::to_string(tx_bytes); }
  std::string Getrx_errors() const { return std::to_string(rx_errors); }
  std::string Gettx_errors() const { return std::to_string(tx_errors); }
  std::string Getrx_dropped() const { return std::to_string(rx_dropped); }
  std::string Gettx_dropped() const { return std::to_string(tx_dropped); }
  std::string Getrx_multicast() const { return std::to_string(rx_multicast); }
  std::string Getrx_compressed() const { return std::to_string(rx_compressed); }
  std::string Gettx_compressed() const { return std::to_string(tx_compressed); }
  std::string Getrx_length_errors() const { return std::to_string(rx_length_errors); }
  std::string Getrx_over_errors() const { return std::to_string(rx_over_errors); }
  std::string Getrx_crc_errors() const { return std::to_string(rx_crc_errors); }
  std::string Getrx_frame_errors() const { return std::to_string(rx_frame_errors); }
  std::string Getrx_fifo_errors() const { return std::to_string(rx_fifo_errors); }
  std::string Getrx_missed_errors() const { return std::to_string(rx_missed_errors); }
  std::string Gettx_aborted_errors() const { return std::to_string(tx_aborted_errors); }
  std::string Gettx_carrier_errors() const { return std::to_string(tx_carrier_errors); }
  std::string Gettx_heartbeat_errors() const { return std::to_string(tx_heartbeat_errors); }
  std::string Gettx_window_errors() const { return std::to_string(tx_window_errors); }

  std::string name;
  uint64_t rx_packets = 0;
  uint64_t tx_packets = 0;
  uint64_t rx_bytes = 0;
  uint64_t tx_bytes = 0;
  uint64_t rx_errors = 0;
  uint64_t tx_errors = 0;
  uint64_t rx_dropped = 0;
  uint64_t tx_dropped = 0;
  uint64_t rx_multicast = 0;
  uint64_t rx_compressed = 0;
  uint64_t tx_compressed = 0;
  uint64_t collisions = 0;
  uint64_t rx_length_errors = 0;
  uint64_t rx_over_errors = 0;
  uint64_t rx_crc_errors = 0;
  uint64_t rx_frame_errors = 0;
  uint64_t rx_fifo_errors = 0;
  uint64_t rx_missed_errors = 0;
  uint64_t tx_aborted_errors = 0;
  uint64_t tx_carrier_errors = 0;
  uint64_t tx_fifo_errors = 0;
  uint64_t tx_heartbeat_errors = 0;
  uint64_t tx_window_errors = 0;
};

class DevProcFile : public txtFile {
 public:
  // False when the file cannot be opened. With a name, only that interface's records are kept, which
  // spares parsing the others.
  bool Load(const char* path = "/proc/net/dev", std::string_view onlyInterface = {});

  // The layout of the loaded file, 1 to 3; 0 before its headings have been read.
  int GetProcVersion() const { return procVersion; }
  // The layout that a line of column headings announces.
  static int GetProcVersion(std::string_view line);

  // The first record of that name, or null; valid until the next Load.
  const NetworkInterface* GetInterface(const std::string& name) const;

 private:
  // Parses one interface's line into `current`.
  void GetDevFields(const char* line);

  std::vector<NetworkInterface> interfaces;
  NetworkInterface current;
  int procVersion = 0;
};
