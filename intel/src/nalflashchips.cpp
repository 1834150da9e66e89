// The flash chips that are known by their ids.
#include <algorithm>

#include "intel/src/nalflash.h"
#include "intel/src/nalstatus.h"

namespace {

constexpr u32 KiB = 1024;

// Serial chips. Of several rows with one id, the first counts.
// clang-format off
constexpr NAL_FLASH_CHIP Global_FlashChipTable[] = {
    // id, name, size, sector, block, uses write-status enable,
    // opcodes (erase chip, sector, block; read; program; write enable; write-status enable), unprotect
    {0x1F65, "Atmel 25F512", 64 * KiB, 0, 32 * KiB, false,
     0x62, 0x00, 0x52, 0x03, 0x02, 0x06, 0x00, false},
    {0x1F60, "Atmel 25F1024", 128 * KiB, 0, 32 * KiB, false,
     0x62, 0x00, 0x52, 0x03, 0x02, 0x06, 0x00, false},
    {0x1F63, "Atmel 25F2048", 256 * KiB, 0, 64 * KiB, false,
     0x62, 0x00, 0x52, 0x03, 0x02, 0x06, 0x00, false},
    {0x1F64, "Atmel 25F4096", 512 * KiB, 0, 64 * KiB, false,
     0x62, 0x00, 0x52, 0x03, 0x02, 0x06, 0x00, false},
    {0x1F66, "Atmel 25FS Family", 0, 4 * KiB, 0, false,
     0xC7, 0xD7, 0x00, 0x03, 0x02, 0x06, 0x00, false},
    {0x1F44, "Atmel 25DF041A", 512 * KiB, 4 * KiB, 64 * KiB, false,
     0xC7, 0x20, 0xD8, 0x0B, 0x02, 0x06, 0x00, true},
    {0x1F45, "Atmel 26DF081", 1024 * KiB, 4 * KiB, 64 * KiB, false,
     0xC7, 0x20, 0xD8, 0x0B, 0x02, 0x06, 0x00, true},
    {0x1F46, "Atmel 26DF161", 2048 * KiB, 4 * KiB, 64 * KiB, false,
     0xC7, 0x20, 0xD8, 0x0B, 0x02, 0x06, 0x00, true},
    {0x1F47, "Atmel 26DF321", 4096 * KiB, 4 * KiB, 64 * KiB, false,
     0xC7, 0x20, 0xD8, 0x0B, 0x02, 0x06, 0x00, true},
    {0x9D7B, "PMC 25LV512", 64 * KiB, 4 * KiB, 32 * KiB, false,
     0x00, 0xD7, 0xD8, 0x0B, 0x02, 0x06, 0x00, false},
    {0x9D7C, "PMC 25LV010", 128 * KiB, 4 * KiB, 32 * KiB, false,
     0x00, 0xD7, 0xD8, 0x0B, 0x02, 0x06, 0x00, false},
    {0x9D7D, "PMC 25LV020", 256 * KiB, 4 * KiB, 64 * KiB, false,
     0x00, 0xD7, 0xD8, 0x0B, 0x02, 0x06, 0x00, false},
    {0x9D7E, "PMC 25LV040", 512 * KiB, 4 * KiB, 64 * KiB, false,
     0x00, 0xD7, 0xD8, 0x0B, 0x02, 0x06, 0x00, false},
    {0x9D13, "PMC 25LV080", 1024 * KiB, 4 * KiB, 64 * KiB, false,
     0x00, 0xD7, 0xD8, 0x0B, 0x02, 0x06, 0x00, false},
    {0x9D14, "PMC 25LV016", 2048 * KiB, 4 * KiB, 64 * KiB, false,
     0x00, 0xD7, 0xD8, 0x0B, 0x02, 0x06, 0x00, false},
    {0xC220, "MX 25L Family", 0, 4 * KiB, 64 * KiB, false,
     0xC7, 0x20, 0xD8, 0x0B, 0x02, 0x06, 0x50, true},
    {0x2020, "ST Micro M25P Family", 0, 0, 32 * KiB, false,
     0xC7, 0x00, 0xD8, 0x0B, 0x02, 0x06, 0x00, false},
    {0x2040, "ST Micro M45PE Family", 0, 256, 64 * KiB, false,
     0x00, 0xDB, 0xD8, 0x0B, 0x02, 0x06, 0x00, false},
    {0x2080, "ST Micro M25PE Family", 0, 256, 64 * KiB, false,
     0x00, 0xDB, 0xD8, 0x0B, 0x02, 0x06, 0x00, false},
    {0xEF10, "Winbond W25P10", 128 * KiB, 0, 64 * KiB, false,
     0xC7, 0x00, 0xD8, 0x0B, 0x02, 0x06, 0x00, false},
    {0xEF10, "Winbond W25P20", 256 * KiB, 0, 64 * KiB, false,
     0xC7, 0x00, 0xD8, 0x0B, 0x02, 0x06, 0x00, false},
    {0xEF10, "Winbond W25P40", 512 * KiB, 0, 64 * KiB, false,
     0xC7, 0x00, 0xD8, 0x0B, 0x02, 0x06, 0x00, false},
    {0xEF30, "Winbond W25X Family", 0, 4 * KiB, 64 * KiB, false,
     0xC7, 0x20, 0xD8, 0x03, 0x02, 0x06, 0x00, false},
    {0xBF41, "SST 25VF016B", 2048 * KiB, 4 * KiB, 64 * KiB, true,
     0xC7, 0x20, 0xD8, 0x0B, 0xAD, 0x06, 0x50, true},
    {0xBF8D, "SST 25VF040B", 512 * KiB, 4 * KiB, 64 * KiB, true,
     0xC7, 0x20, 0xD8, 0x0B, 0xAD, 0x06, 0x50, true},
    {0xBF8E, "SST 25VF080B", 1024 * KiB, 4 * KiB, 64 * KiB, true,
     0xC7, 0x20, 0xD8, 0x0B, 0xAD, 0x06, 0x50, true},
    {0xBF80, "SST 25VF080", 1024 * KiB, 4 * KiB, 32 * KiB, true,
     0x60, 0x20, 0x52, 0x00, 0xAF, 0x06, 0x50, true},
    {0xBF44, "SST 25VF040", 512 * KiB, 4 * KiB, 32 * KiB, true,
     0x60, 0x20, 0x52, 0x0B, 0xAF, 0x06, 0x50, true},
    {0xBF43, "SST 25VF020", 256 * KiB, 4 * KiB, 32 * KiB, true,
     0x60, 0x20, 0x52, 0x0B, 0xAF, 0x06, 0x50, true},
    {0xBF49, "SST 25VF010", 128 * KiB, 4 * KiB, 32 * KiB, true,
     0x60, 0x20, 0x52, 0x0B, 0xAF, 0x06, 0x50, true},
    {0x1F86, "Protected Atmel Flash", 0, 0, 64 * KiB, false,
     0x62, 0x00, 0x52, 0x03, 0x02, 0x06, 0x00, false},
    {0xBF86, "Protected SST Flash", 0, 4 * KiB, 32 * KiB, true,
     0x60, 0x20, 0x52, 0x03, 0x02, 0x06, 0x50, true},
    {0xC286, "Protected MX Flash", 0, 4 * KiB, 64 * KiB, false,
     0x60, 0x20, 0x52, 0x03, 0x02, 0x06, 0x50, false},
    {0x9D86, "Protected PMC Flash", 0, 4 * KiB, 32 * KiB, false,
     0xC7, 0xD7, 0xD8, 0x03, 0x02, 0x06, 0x00, false},
    {0x2086, "Protected STM Flash", 0, 256, 64 * KiB, false,
     0x00, 0xDB, 0xD8, 0x03, 0x02, 0x06, 0x00, false},
    {0xBF00, "Protected SST Flash", 0, 4 * KiB, 32 * KiB, true,
     0x60, 0x20, 0x52, 0x03, 0x02, 0x06, 0x50, true},
    {0x9D00, "Protected PMC Flash", 0, 4 * KiB, 32 * KiB, false,
     0xC7, 0xD7, 0xD8, 0x03, 0x02, 0x06, 0x00, false},
    {0x2000, "Protected STM Flash", 0, 256, 64 * KiB, false,
     0x00, 0xDB, 0xD8, 0x03, 0x02, 0x06, 0x00, false},
};
// clang-format on

struct NamedChip {
  u16 Id;
  const char* Name;
  u32 ParallelSize = 0;  // 0 for a serial chip
};

constexpr NamedChip Global_FlashLookupTable[] = {
    {0x012A, "AMD 28F020", 256 * KiB},
    {0x1F05, "Atmel AT49LV001", 128 * KiB},
    {0x1F03, "Atmel AT49BV512", 64 * KiB},
    {0x1F3D, "Atmel AT29LV512", 64 * KiB},
    {0x1F35, "Atmel AT29LV010", 128 * KiB},
    {0x1F17, "Atmel AT49LV010", 128 * KiB},
    {0x31B9, "Catalyst 28F256", 32 * KiB},
    {0x31B8, "Catalyst 28F512", 64 * KiB},
    {0x31B4, "Catalyst 28F010", 128 * KiB},
    {0x31BD, "Catalyst 28F020", 256 * KiB},
    {0x89B4, "Intel 28F010", 128 * KiB},
    {0x89BD, "Intel 28F020", 256 * KiB},
    {0x2002, "ST Micro 28F512", 64 * KiB},
    {0x2027, "ST Micro 29W512B", 64 * KiB},
    {0x203C, "ST Micro M29W004BB"},
    {0x2053, "ST Micro M45PE40"},
    {0x2054, "ST Micro M45PE80"},
    {0x2013, "ST Micro M25P80"},
    {0x2014, "ST Micro M25P16"},
    {0x2012, "ST Micro M25P40"},
    {0x2094, "ST Micro M25PE80"},
    {0x2093, "ST Micro M25PE40"},
    {0x2011, "ST Micro M25P20"},
    {0x2010, "ST Micro M25P10"},
    {0x2005, "ST Micro M45P05"},
    {0xBF3D, "SST 29LE512", 64 * KiB},
    {0xBFB4, "SST 39SF512", 64 * KiB},
    {0xBFD4, "SST 39VF512", 64 * KiB},
    {0xBF49, "SST 25VF010"},
    {0xBF43, "SST 25VF020"},
    {0xBF44, "SST 25VF040"},
    {0xBF8D, "SST 25VF040B"},
    {0xBFD5, "SST 39VF010", 128 * KiB},
    {0xBFD6, "SST 39VF020", 256 * KiB},
    {0xBFD7, "SST 39VF040", 512 * KiB},
    {0xBF80, "SST 25VF080"},
    {0xBF8E, "SST 25VF080B"},
    {0xBF41, "SST 25VF016B"},
    {0x1F13, "ATMEL 49LV040", 512 * KiB},
    {0x1F07, "ATMEL 49LV002", 256 * KiB},
    {0x1FBA, "ATMEL 29LV020", 256 * KiB},
    {0x1FDC, "ATMEL 29C257", 32 * KiB},
    {0x1F60, "ATMEL 25F1024 Serial"},
    {0x1F00, "ATMEL 25F512 Serial"},
    {0x1F63, "ATMEL 25F2048 Serial"},
    {0x1F64, "ATMEL 25F4096 Serial"},
    {0x1F45, "ATMEL 26DF081 Serial"},
    {0x1F46, "ATMEL 26DF161 Serial"},
    {0x1F47, "ATMEL 26DF321 Serial"},
    {0x9D7C, "PMC 25LV010 Serial"},
    {0x9D7B, "PMC 25LV512 Serial"},
    {0x9D7D, "PMC 25LV020 Serial"},
    {0x9D7E, "PMC 25LV040 Serial"},
    {0x9D13, "PMC 25LV080 Serial"},
    {0x9D14, "PMC 25LV160 Serial"},
    {0xC214, "MX 25L1605 Serial"},
    {0xC213, "MX 25L8005 Serial"},
    {0xC212, "MX 25L4005 Serial"},
    {0xEF10, "Winbond W25X10"},
    {0xEF11, "Winbond W25X20"},
    {0xEF12, "Winbond W25X40"},
    {0xEF13, "Winbond W25X80"},
    {0xEF14, "Winbond W25X16"},
    {0xEF15, "Winbond W25X32"},
    {0xEF16, "Winbond W25X64"},
    {0x8086, "Protected ICH Flash"},
    {0xBF86, "Protected SST Flash"},
    {0x9D86, "Protected PMC Flash"},
    {0x2086, "Protected STM Flash"},
    {0x1F86, "Protected Atmel Flash"},
    {0xA086, "Intel ICH Based Flash"},
};

// What the identification reads when no chip answers.
constexpr u16 kIdsOfNoChip[] = {0x0000, 0x9090, 0x9292, 0xE700};

template <typename Row, std::size_t kCount>
const Row* FindById(const Row (&table)[kCount], u16 id) {
  for (const Row& row : table) {
    if (row.Id == id) return &row;
  }
  return nullptr;
}

const char* FindName(u16 id) {
  if (const NAL_FLASH_CHIP* chip = FindById(Global_FlashChipTable, id)) return chip->Name;
  const NamedChip* chip = FindById(Global_FlashLookupTable, id);
  return chip != nullptr ? chip->Name : nullptr;
}

}  // namespace

NAL_STATUS _NalLookupFlashChipIdAndStatus(u16 id, const char** name) {
  const NAL_STATUS unknown = FlashIdUnknown();
  if (name != nullptr) *name = nullptr;
  if (std::ranges::count(kIdsOfNoChip, id) != 0) return FlashDoesNotExist();
  const char* found = FindName(id);
  if (found == nullptr) return unknown;
  if (name != nullptr) *name = found;
  return NAL_SUCCESS;
}

bool _NalGetFlashChipInformationById(u16 id, const NAL_FLASH_CHIP** chip) {
  const NAL_FLASH_CHIP* found = FindById(Global_FlashChipTable, id);
  if (found != nullptr && chip != nullptr) *chip = found;
  return found != nullptr;
}

u32 _NalGetFlashSizeById(u16 id) {
  const NamedChip* chip = FindById(Global_FlashLookupTable, id);
  return chip != nullptr ? chip->ParallelSize : 0;
}
