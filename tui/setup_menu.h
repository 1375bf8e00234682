// The Setup menu.
#pragma once
#include <cstdint>

void setupmenu(uint8_t* direction);
// Setup menu, "Load memory": a file of "address value" lines into the image.
void load_memory();
// Setup menu, "Save settings": the 30 bytes to the settings file
// (ERR_WRITE_SETTINGS when it cannot be written).
void save_settings();
