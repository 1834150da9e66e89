// The whole check of the file transfer test.
#pragma once

#include <chrono>

// Downloads a data file and its block CRC file from the server's port 80 into the working directory,
// compares them, removes them, and compares the rate with the expected one. `timeout` bounds each connect,
// send and receive. Failures are thrown as ZelError; those before the removal leave the files.
//
// Returns 0, or FileHelper::kCutShort when the files agree although the server cut one of them short.
int FileDownload(const char* dataPath, const char* crcPath, const char* server, int expectedMbps,
                 std::chrono::seconds timeout);

// Whether the whole part of the rate is within a quarter of the expected speed, or above it.
bool IsFastEnough(double rate, int expectedMbps);
