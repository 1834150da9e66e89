// Modes, processors and the host's data repository.
#include "platform/zelcommon/platform.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

bool IsModeOn(const char* variable) {
  const char* value = std::getenv(variable);
  return value && std::strcmp(value, "1") == 0;
}

cpu_set_t ReadAffinity() {
  cpu_set_t processors;
  // The kernel narrows "all of them" down to those that exist.
  if (sched_getaffinity(0, sizeof processors, &processors) != 0)
    std::memset(&processors, 0xFF, sizeof processors);
  return processors;
}

const cpu_set_t kAvailableProcessors = ReadAffinity();

std::atomic<DataRepositoryProvider> dataRepositoryProvider = nullptr;

}  // namespace

int kovIsFactory() { return IsModeOn("ZEL_FACTORY"); }
int kovIsVuduzCD() { return IsModeOn("ZEL_BOOT_MEDIUM"); }
int kovIsOnline() { return IsModeOn("ZEL_ONLINE"); }
int kovIsTovani() { return IsModeOn("ZEL_TOVANI"); }

int kovGetCurrentCPU() { return std::max(sched_getcpu(), 0); }

cpu_set_t kovGetCpuAvailMask() { return kAvailableProcessors; }

bool kovSetTaskAffinity(const cpu_set_t& processors) {
  return sched_setaffinity(0, sizeof processors, &processors) == 0;
}

void setDataRepositoryProvider(DataRepositoryProvider provider) { dataRepositoryProvider = provider; }

DataRepository* getDataRepository() {
  const DataRepositoryProvider provider = dataRepositoryProvider;
  return provider ? provider() : nullptr;
}
