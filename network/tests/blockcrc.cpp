// Block CRC files, a format shared with the file server: for each 64 KiB of the data, a line with the CRC
// of everything so far, in decimal.
//
// The CRC is the non-reflected CRC-32, from 0 and without a final XOR, but in a 64-bit register that is
// never masked: the bits shifted past bit 31 are part of the number. "abc" gives 27128672038631820.
#include <algorithm>

#include "network/tests/filehelper.h"
#include "network/tests/localfile.h"
#include "platform/zelcommon/trace.h"

namespace {

constexpr std::streamsize kBlockSize = 65536;
constexpr uint64_t kPolynomial = 0x04C11DB7;
constexpr uint64_t kTopBit = 0x80000000;
constexpr int kTopByteShift = 24;

constexpr std::array<uint64_t, 256> CrcInit() {
  std::array<uint64_t, 256> table{};
  for (uint64_t byte = 0; byte < table.size(); ++byte) {
    uint64_t entry = byte << kTopByteShift;
    for (int bit = 0; bit < 8; ++bit) entry = (entry & kTopBit) ? (entry << 1) ^ kPolynomial : entry << 1;
    table[byte] = entry;
  }
  return table;
}

}  // namespace

constinit const std::array<uint64_t, 256> FileHelper::crcTable = CrcInit();

uint64_t FileHelper::ComputeCrc(uint64_t crc, const char* bytes, size_t count) {
  for (const unsigned char byte : std::string_view(bytes, count)) {
    crc = crcTable[(static_cast<uint32_t>(crc) >> kTopByteShift) ^ byte] ^ (crc << 8);
  }
  return crc;
}

uint64_t FileHelper::ComputeFileCrc(const char* dataFile, const char* crcFile) {
  dbgprintf("ComputeFileCrc()\n");
  std::ifstream data = OpenLocalFile(dataFile);
  LocalOutputFile list(crcFile);

  uint64_t crc = 0;
  std::vector<char> block(kBlockSize);
  while (data.read(block.data(), kBlockSize).gcount() > 0) {
    crc = ComputeCrc(crc, block.data(), data.gcount());
    list.Write(std::to_string(crc) + '\n');
  }
  list.Close();
  return crc;
}

std::vector<uint64_t> FileHelper::ReadCrcFile(const char* crcFile) {
  std::ifstream text = OpenLocalFile(crcFile);
  text.imbue(std::locale::classic());  // The host's may have digit separators.
  std::vector<uint64_t> list;
  for (uint64_t crc = 0; text >> crc;) list.push_back(crc);
  return list;
}

int FileHelper::CompareCrcFiles(const char* first, const char* second) {
  const std::vector<uint64_t> one = ReadCrcFile(first);
  const std::vector<uint64_t> other = ReadCrcFile(second);
  if (one == other) return 0;

  const auto [inOne, inOther] = std::mismatch(one.begin(), one.end(), other.begin(), other.end());
  const int agreeing = static_cast<int>(inOne - one.begin());
  const bool onlyShorter = inOne == one.end() || inOther == other.end();
  return onlyShorter ? std::max(agreeing, 1) : agreeing + 1;
}
