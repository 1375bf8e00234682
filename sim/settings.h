// The settings file "ZORBU.CFG".
#pragma once

void get_screen_colors();
void set_colors_default();
