#include "tui/input.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "machine/symbols.h"
#include "term/console.h"
#include "tui/status_line.h"

namespace {

// The field's cells in its colours, the cursor back at its start.
void open_field(int x, int y, int width, int background, int foreground) {
  text_color(foreground);
  text_background(background);
  goto_xy(x, y);
  for (int i = 0; i < width; ++i) put_ch(' ');
  goto_xy(x, y);
}

// The entry of a field at (x, y): every change is echoed in place and the
// output cursor stays just after the last character.
struct Entry {
  int x, y;
  std::string text;

  void append(char c) {
    goto_xy(x + static_cast<int>(text.size()), y);
    put_ch(static_cast<uint8_t>(c));
    text += c;
  }
  char remove_last() {
    const char c = text.back();
    text.pop_back();
    goto_xy(x + static_cast<int>(text.size()), y);
    put_ch(' ');
    goto_xy(x + static_cast<int>(text.size()), y);
    return c;
  }
  int size() const { return static_cast<int>(text.size()); }
};

bool is_hex_letter(uint8_t c) { return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool is_float_char(uint8_t c) { return std::strchr("+-.0123456789Ee", c) != nullptr && c != 0; }

}  // namespace

namespace {

bool is_name_char(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

bool starts_name(uint8_t c) {
  const char first = static_cast<char>(c);
  return names_a_symbol(std::string_view(&first, 1));
}

// The end of `text` that fits in `width` cells from (x, y), the rest of them
// blank, the output cursor just after the last character shown; in the
// colours the field was opened in.
void show_tail(int x, int y, int width, const std::string& text) {
  const size_t shown = std::min(text.size(), static_cast<size_t>(width));
  const size_t first = text.size() - shown;
  goto_xy(x, y);
  for (size_t i = 0; i < static_cast<size_t>(width); ++i)
    put_ch(i < shown ? static_cast<uint8_t>(text[first + i]) : static_cast<uint8_t>(' '));
  goto_xy(x + static_cast<int>(shown), y);
}

// A number field; with `name` given, also a name field (read_address): a
// name typed goes to *name, the entry's value left 0.
NumberEntry read_entry(int x, int y, int n, int background, int foreground, std::string* name) {
  if (n < 0) n = 0;
  open_field(x, y, n + 1, background, foreground);
  Entry entry{x, y, {}};
  bool hexadecimal = false;
  bool naming = false;
  const int limit = n + 1;  // "$" and n digits, or n + 1 decimal digits

  for (;;) {
    const uint8_t c = get_key();
    if (c == KEY_ENTER) break;
    if (c == KEY_ESCAPE) return NumberEntry{true, true, 0};
    if (c == 0) {
      get_key();  // scan code of an extended key: ignored with it
    } else if (naming) {
      if (c == KEY_BACKSPACE) {
        entry.text.pop_back();
        naming = !entry.text.empty();  // emptied, the field takes a number again
        show_tail(x, y, limit, entry.text);
      } else if (is_name_char(c) && entry.text.size() < ADDRESS_NAME_MAX) {
        entry.text += static_cast<char>(c);
        show_tail(x, y, limit, entry.text);
      }
    } else if (name && entry.size() == 0 && starts_name(c)) {
      naming = true;
      entry.append(static_cast<char>(c));
    } else if (c == '$') {
      if (entry.size() == 0) {
        entry.append('$');
        hexadecimal = true;
      }
    } else if (c >= '0' && c <= '9') {
      if (entry.size() < limit) entry.append(static_cast<char>(c));
    } else if (is_hex_letter(c)) {
      if (hexadecimal && entry.size() < limit) entry.append(static_cast<char>(c));
    } else if (c == KEY_BACKSPACE) {
      if (entry.size() > 0 && entry.remove_last() == '$') hexadecimal = false;
    }
  }

  NumberEntry result;
  if (naming) {
    *name = entry.text;
    return result;
  }
  result.empty = entry.size() == (hexadecimal ? 1 : 0);
  if (hexadecimal) {
    result.value = value(entry.text.c_str() + 1, entry.size() - 1);
  } else {
    uint32_t number = 0;
    for (char d : entry.text) number = (number * 10 + static_cast<uint32_t>(d - '0')) & 0xFFFFu;
    result.value = static_cast<uint16_t>(number);
  }
  return result;
}

}  // namespace

NumberEntry read_number(int x, int y, int n, int background, int foreground) {
  return read_entry(x, y, n, background, foreground, nullptr);
}

bool get_value(int x, int y, int n, int background, int foreground, uint16_t* out) {
  const NumberEntry entry = read_number(x, y, n, background, foreground);
  if (entry.cancelled) return false;
  *out = entry.value;
  return true;
}

NumberEntry read_address(int x, int y, int n, int background, int foreground) {
  std::string name;
  NumberEntry entry = read_entry(x, y, n, background, foreground, &name);
  if (name.empty()) return entry;
  if (!program_symbols.find(name, entry.value)) {
    show_status_report(unknown_symbol_message(program_symbols, name).c_str());
    return NumberEntry{true, true, 0};
  }
  return entry;
}

bool get_address(int x, int y, int n, int background, int foreground, uint16_t* out) {
  const NumberEntry entry = read_address(x, y, n, background, foreground);
  if (entry.cancelled) return false;
  *out = entry.value;
  return true;
}

namespace {

// The name field: the end of the text that fits in its cells, the rest of
// them blank, the output cursor just after the last character shown.
struct NameField {
  int x, y, width, background, foreground;

  void show(const std::string& text) const {
    text_color(foreground);
    text_background(background);
    show_tail(x, y, width, text);
  }
};

}  // namespace

BOOLEAN get_name(char* destination, size_t capacity, int x, int y, int width, int background,
                 int foreground, const char* initial) {
  const size_t limit = capacity > 0 ? capacity - 1 : 0;
  const NameField field{x, y, std::max(width, 0), background, foreground};
  std::string text = initial != nullptr ? std::string(initial).substr(0, limit) : std::string();
  field.show(text);
  for (;;) {
    const uint8_t c = get_key();
    if (c == 0) {
      get_key();
    } else if (c >= 32 && c <= 126) {
      if (text.size() < limit) {
        text += static_cast<char>(c);
        field.show(text);
      }
    } else if (c == KEY_BACKSPACE) {
      if (!text.empty()) {
        text.pop_back();
        field.show(text);
      }
    } else if (c == KEY_ESCAPE) {
      return FALSE;
    } else if (c == KEY_ENTER) {
      if (capacity == 0) return FALSE;  // not even room for the terminator
      std::memcpy(destination, text.c_str(), text.size() + 1);
      return TRUE;
    }
  }
}

BOOLEAN getfloat(int x, int y, int w, int background, int foreground, float* result) {
  *result = 0.0f;
  if (w < 0) w = 0;
  open_field(x, y, w, background, foreground);
  Entry entry{x, y, {}};
  for (;;) {
    const uint8_t c = get_key();
    if (c == 0) {
      get_key();
    } else if (c == KEY_ESCAPE) {
      return FALSE;
    } else if (c == KEY_ENTER) {
      break;
    } else if (c == KEY_BACKSPACE) {
      if (entry.size() > 0) entry.remove_last();
    } else if (is_float_char(c)) {
      if (entry.size() < w) entry.append(static_cast<char>(c));
    }
  }
  // The longest leading part that forms a number; nothing readable gives 0.
  float number = std::strtof(entry.text.c_str(), nullptr);
  // A number too large for a float is kept at the largest one, never infinity.
  if (std::isinf(number)) number = std::copysign(FLT_MAX, number);
  *result = number;
  return TRUE;
}

uint16_t value(const char* text, int count) {
  uint32_t result = 0;
  bool ended = false;  // past the terminator every position counts 0
  for (int i = 0; i < count; ++i) {
    const int c = ended ? 0 : std::toupper(static_cast<unsigned char>(text[i]));
    if (c == 0) ended = true;
    uint32_t digit = 0;
    if (c >= '0' && c <= '9')
      digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<uint32_t>(c - 'A' + 10);
    result = (result * 16 + digit) & 0xFFFFu;
  }
  return static_cast<uint16_t>(result);
}
