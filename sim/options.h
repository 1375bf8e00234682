// The Options menu.
#pragma once
#include <cstdint>

void optionmenu(uint8_t* direction);
