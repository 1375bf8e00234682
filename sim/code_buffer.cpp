/*
 * Keeps the code window's text and addresses in parallel arrays, which must exist before they are
 * cleared.
 */
#include "sim/code_buffer.h"

#include <cstring>

char (*code_array)[CODE_LINE_SIZE] = nullptr;
uint16_t* code_map = nullptr;
int16_t code_position = -1;
int16_t code_top = 0;

void clear_code_buffer() {
  for (int i = 0; i < CODE_LINES; ++i) {
    code_array[i][0] = '\0';
    code_map[i] = 0xFFFF;
  }
  code_top = 0;
  code_position = -1;
}
