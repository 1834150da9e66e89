// The modes that the machine runs in, its processors, and what the host hands to the library.
#pragma once

#include <sched.h>

// Each mode is an environment variable, read at each call; non-zero when the variable is "1".
int kovIsFactory();  // ZEL_FACTORY: the maker's factory test mode
int kovIsVuduzCD();  // ZEL_BOOT_MEDIUM: started from the diagnostics boot medium
int kovIsOnline();   // ZEL_ONLINE: running under the customer's operating system
int kovIsTovani();   // ZEL_TOVANI: a platform whose firmware lists its embedded adapters

// The processor that the calling thread runs on; 0 when that cannot be learned.
int kovGetCurrentCPU();
// The processors that the process was allowed to use when this library was loaded.
cpu_set_t kovGetCpuAvailMask();
// Lets the calling thread run on those processors; false when the system refuses.
bool kovSetTaskAffinity(const cpu_set_t& processors);

// The host's store of shared data. The library only keeps the way to it.
class DataRepository;
using DataRepositoryProvider = DataRepository* (*)();
void setDataRepositoryProvider(DataRepositoryProvider provider);
// What the provider answers; null without a provider.
DataRepository* getDataRepository();
