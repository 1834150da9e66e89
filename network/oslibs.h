// Start-up and shut-down of the operating system's network libraries. Linux needs neither.
#pragma once

inline void InitializeOSLibs() {}
inline void UninitializeOSLibs() {}
