// The menu bar and the pull-down menus.
#pragma once
#include <cstdint>

void mainmenu(int n);
