// The texts of the statuses of Broadcom's management library.
#pragma once

#include <string>

// Fills the table; calling it again changes nothing.
void InitializeBmapiErrorMessages();

// "Undefined" for an unknown status, and for every status before the table was filled.
std::string FindBmapiErrorMessage(unsigned int status);
