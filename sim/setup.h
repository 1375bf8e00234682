// The Setup menu.
#pragma once
#include <cstdint>

void setupmenu(uint8_t* direction);
