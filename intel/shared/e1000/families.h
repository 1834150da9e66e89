// Each family's way into the operation tables. These install the parameter set-ups alone, which fill
// the other slots when they run.
#pragma once

#include "intel/shared/e1000/hw.h"

void e1000_init_function_pointers_82542(e1000_hw* hw);
void e1000_init_function_pointers_82543(e1000_hw* hw);
void e1000_init_function_pointers_82540(e1000_hw* hw);
void e1000_init_function_pointers_82541(e1000_hw* hw);
void e1000_init_function_pointers_82571(e1000_hw* hw);
void e1000_init_function_pointers_80003es2lan(e1000_hw* hw);
void e1000_init_function_pointers_ich8lan(e1000_hw* hw);
void e1000_init_function_pointers_82575(e1000_hw* hw);
void e1000_init_function_pointers_vf(e1000_hw* hw);
