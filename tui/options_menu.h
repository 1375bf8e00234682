// The Options menu.
#pragma once
#include <cstdint>

#include "core/types.h"

void optionmenu(uint8_t* direction);

// Options, "tOggle code display": the other method, the buffer emptied and,
// when a program is loaded, the current instruction disassembled afresh.
void toggle_code_display();
// Empties the code buffer for a method that has changed and, if the buffer
// was in use, starts it again with the instruction at the PC.
void restart_code_display();
