// Breakpoints and watchpoints: their list dialogs and the Run menu.
#pragma once
#include <cstdint>

void breakpoint();
void watchpoint();
void runmenu(uint8_t* direction);
