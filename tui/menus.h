// The menu engine, the menu bar and the pull-down menus.
#pragma once
#include <cstdint>

#include "term/console.h"

// How a menu was left, written through the direction byte.
enum : uint8_t {
  MENU_STAYED = 0,          // an item chosen, Escape, or a click off the menu and the bar
  MENU_BAR_CLICK = 1,       // a click on row 0
  MENU_LEFT = SCAN_LEFT,    // the Left arrow
  MENU_RIGHT = SCAN_RIGHT,  // the Right arrow
};

// Shows a menu whose frame's top-left corner is at (x, y), lets the user
// choose, closes it restoring the screen beneath, and returns 0 when nothing
// was chosen or k for the k-th item. Capital letters other than "F" are the
// items' hot keys, drawn in `highlight`. `direction` receives how the menu
// was left.
int display_menu(int x, int y, int count, int background, int border, int text, int highlight,
                 int select, uint8_t* direction, const char* const* items);

// Opens menu n of the bar (1 File ... 7 Pins/interrupts), or with 0 the menu
// whose title lies under the mouse pointer, and moves between the menus
// until one is left without a direction.
void mainmenu(int n);

// The bodies of the View, Modify and Pins/interrupts menus.
void viewmenu(uint8_t* direction);
void modifymenu(uint8_t* direction);
void pinmenu(uint8_t* direction);
