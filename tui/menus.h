// The menu engine, the menu bar and the pull-down menus.
#pragma once
#include <cstdint>
#include <span>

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

// One item of a pull-down menu: its text, which is drawn, gives the hot keys
// and is the item's hit area, and what choosing it does.
struct MenuItem {
  const char* text;
  void (*action)();             // nullptr: a separator, choosing it does nothing
  bool (*checked)() = nullptr;  // a switch: "*" over the text's first character while on
};

// The menus of the bar, numbered as mainmenu takes them.
enum BAR_MENU_ID : int {
  FILE_MENU = 1, SETUP_MENU, VIEW_MENU, MODIFY_MENU, RUN_MENU, OPTIONS_MENU, PINS_MENU,
};
constexpr int BAR_MENUS = PINS_MENU;

// A menu of the bar: its title on row 0 from `column` on, where a click opens
// the menu (its first letter in the highlight colour: Alt with that letter
// opens it too), and its body, which opens the pull-down with the frame's
// left edge at the same column.
struct BarMenu {
  const char* title;
  int column;
  void (*body)(uint8_t* direction);
};
// From left to right, bar_menus[n - 1] for menu n.
extern const BarMenu bar_menus[BAR_MENUS];

// The bar menu that Alt with the key of this scan code opens, or 0.
int bar_menu_of_alt_key(uint8_t scan);

// Bar menu n's pull-down, just below its title and in the bar's colours: the
// items are shown (the switches marked as they stand), and the chosen one's
// action runs once the menu is closed.
void open_bar_menu(int n, std::span<const MenuItem> items, uint8_t* direction);

// Opens menu n of the bar (1 File ... 7 Pins/interrupts), or with 0 the menu
// whose title lies under the mouse pointer, and moves between the menus
// until one is left without a direction.
void mainmenu(int n);

// The bodies of the View, Modify and Pins/interrupts menus.
void viewmenu(uint8_t* direction);
void modifymenu(uint8_t* direction);
void pinmenu(uint8_t* direction);
