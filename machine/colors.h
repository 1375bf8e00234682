// The 24 colours of the user interface, in settings-file order.
#pragma once
#include <cstdint>

// The initialiser of default_colors is positional: a field moved or inserted here shifts the
// default of each field after it, with no error from the compiler.
struct SCREEN_COLORS {
  uint8_t menu_background;
  uint8_t menu_text;
  uint8_t menu_highlight;
  uint8_t menu_select;
  uint8_t editor_background;
  uint8_t editor_border;
  uint8_t button_background;
  uint8_t button_text;
  uint8_t window_text_default;
  uint8_t window_text_highlight;
  uint8_t window_border;
  uint8_t register_labels;
  uint8_t register_values;
  uint8_t register_port_links;
  uint8_t memory_labels;
  uint8_t memory_values;
  uint8_t scroll_background;
  uint8_t scroll_buttons;
  uint8_t edit_value_background;
  uint8_t edit_value_foreground;
  uint8_t code_text;
  uint8_t code_highlight_background;
  uint8_t code_highlight_foreground;
  uint8_t code_breakpoint;
};
// Stops the build when a field is added or removed, or widened beyond one byte.
static_assert(sizeof(SCREEN_COLORS) == 24);

extern SCREEN_COLORS s_colors;
extern const SCREEN_COLORS default_colors;
