// The main screen: menu bar, CODE, MEMORY and REGISTERS windows, the title
// box and the memory window's scrolling.
#pragma once

void display_screen();
void refresh_display();
void display_title();
void memory_scroll(int direction);  // 0 up, 1 down
void memory_position();
