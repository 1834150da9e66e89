// The TCP, HTTP and CRC operations of the file transfer. Failures are thrown as ZelError.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/zelcommon/files.h"

// One download at a time in a process.
class FileHelper {
 public:
  FileHelper() = delete;

  // ---- TCP, in tcpconnection.cpp.

  struct Connection {
    FileDescriptor socket;
    std::chrono::seconds timeout;  // Of each send and receive.
  };

  // Of the socket's two buffers, and of the largest receive.
  static constexpr int kWindowSize = 16 << 20;

  // The latest connection's receive buffer before and after SetWindowSize; -1 when there was none.
  static inline int DefaultTcpWindowSize = -1;
  static inline int NewTcpWindowSize = -1;

  // Around a series of connections: one forgets the window sizes, the other only leaves a trace.
  static void InitSocket();
  static void CloseSocket();

  // The address is dotted IPv4; names are not resolved.
  static Connection Connect(const char* address, unsigned short port, std::chrono::seconds timeout);
  static void Disconnect(Connection& connection) { connection.socket.Close(); }

  // Returns the earlier size of the receive buffer, or -1.
  static int SetWindowSize(const FileDescriptor& socket, int size);

  // Sends everything, and never raises SIGPIPE. Returns the count: less only if the socket took nothing.
  static size_t SendBuffer(const Connection& connection, const char* data, size_t length);
  // One receive, and a zero byte after it: the buffer holds `length` + 1 bytes. Returns the count, 0 when
  // the peer has closed.
  static size_t RecvBuffer(const Connection& connection, char* buffer, size_t length);

  // ---- HTTP, in httpdownload.cpp.

  static constexpr int kCutShort = 1;

  // Splits after the last separator and returns 0; without one, all is name and the result is 1.
  static int ExtractFilePath(const std::string& path, std::string& directory, std::string& name,
                             char separator);

  // Fetches a file with HTTP/1.0 into the working directory, under the path's last component; the caller
  // has checked the path. Returns 0, or kCutShort when less came than the server declared.
  //
  // The rate is in 2^20 bits per second of the processor time spent receiving. It is 1.79769e308 when
  // that is under half a millisecond, which is too short to judge by.
  static int ReadFile(const char* server, const char* remotePath, double& rate, std::chrono::seconds timeout);

  // 1 when the file could not be removed, else 0.
  static int DeleteFile(const std::string& name);

  // ---- Block CRC files, in blockcrc.cpp, which describes the format.

  // Builds the tables, once in a process. ComputeCrc does so itself when nobody has.
  static void CrcInit();

  // The register after the bytes. It starts at 0 for a file.
  static uint64_t ComputeCrc(uint64_t crc, const char* bytes, size_t count);

  // Writes the data file's CRC file, and returns its last number (0 for an empty file).
  static uint64_t ComputeFileCrc(const char* dataFile, const char* crcFile);

  // The numbers up to the first text that is none.
  static std::vector<uint64_t> ReadCrcFile(const char* crcFile);

  // 0 when the lists agree. Otherwise the first block that differs, from 1; when one list is only
  // shorter, its last block, and 1 if it has none.
  static int CompareCrcFiles(const char* first, const char* second);

 private:
  static uint64_t AddByte(uint64_t crc, uint8_t byte);

  static inline std::array<uint64_t, 256> crcTable{};
};
