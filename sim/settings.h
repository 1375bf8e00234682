// The settings file "ZORBU.CFG" and the Setup menu's file items.
#pragma once

void get_screen_colors();
void set_colors_default();
// Setup menu, "Load memory": a file of "address value" lines into the image.
void load_memory();
// Setup menu, "Save settings": the 30 bytes to the settings file (error 4
// when it cannot be written).
void save_settings();
