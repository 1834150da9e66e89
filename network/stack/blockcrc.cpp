// Block CRC files, a format shared with the file server: for each 64 KiB of the data, a line with the CRC
// of everything so far, in decimal.
//
// The CRC is the non-reflected CRC-32, from 0 and without a final XOR, but in a 64-bit register that is
// never masked: the bits shifted past bit 31 are part of the number. "abc" gives 27128672038631820.
#include <algorithm>
#include <mutex>
#include <span>

#include "network/stack/filehelper.h"
#include "network/stack/localfile.h"
#include "platform/zelcommon/trace.h"

namespace {

constexpr std::streamsize kBlockSize = 65536;
constexpr uint64_t kPolynomial = 0x04C11DB7;
constexpr uint64_t kTopBit = 0x80000000;
constexpr int kTopByteShift = 24;

// The CRC is linear, so the bytes of a group can be looked up independently of each other. Row i holds
// what the group's byte i leaves in the register by the group's end. Eight bytes shift all of the earlier
// register out; its low half acts only through the first four lookups.
constexpr size_t kGroupSize = 8;
std::array<std::array<uint64_t, 256>, kGroupSize> groupTable;

uint64_t TableEntry(uint64_t byte) {
  uint64_t entry = byte << kTopByteShift;
  for (int bit = 0; bit < 8; ++bit) entry = (entry & kTopBit) ? (entry << 1) ^ kPolynomial : entry << 1;
  return entry;
}

uint64_t AddGroup(uint64_t crc, const uint8_t* group) {
  const auto fed = [&](int i) { return static_cast<uint8_t>(group[i] ^ crc >> (kTopByteShift - 8 * i)); };
  return groupTable[0][fed(0)] ^ groupTable[1][fed(1)] ^ groupTable[2][fed(2)] ^ groupTable[3][fed(3)] ^
         groupTable[4][group[4]] ^ groupTable[5][group[5]] ^ groupTable[6][group[6]] ^
         groupTable[7][group[7]];
}

}  // namespace

uint64_t FileHelper::AddByte(uint64_t crc, uint8_t byte) {
  return crcTable[static_cast<uint8_t>(byte ^ crc >> kTopByteShift)] ^ (crc << 8);
}

void FileHelper::CrcInit() {
  static std::once_flag built;
  std::call_once(built, [] {
    for (size_t byte = 0; byte < crcTable.size(); ++byte) crcTable[byte] = TableEntry(byte);
    groupTable.back() = crcTable;
    for (size_t row = kGroupSize - 1; row > 0; --row) {
      std::ranges::transform(groupTable[row], groupTable[row - 1].begin(),
                             [](uint64_t crc) { return AddByte(crc, 0); });
    }
  });
}

uint64_t FileHelper::ComputeCrc(uint64_t crc, const char* bytes, size_t count) {
  CrcInit();
  std::span rest(reinterpret_cast<const uint8_t*>(bytes), count);
  for (; rest.size() >= kGroupSize; rest = rest.subspan(kGroupSize)) crc = AddGroup(crc, rest.data());
  for (const uint8_t byte : rest) crc = AddByte(crc, byte);
  return crc;
}

uint64_t FileHelper::ComputeFileCrc(const char* dataFile, const char* crcFile) {
  dbgprintf("ComputeFileCrc()\n");
  LocalInputFile data(dataFile);
  LocalOutputFile list(crcFile, LocalOutputFile::kComputed);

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
  LocalInputFile text(crcFile);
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
