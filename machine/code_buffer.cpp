#include "machine/code_buffer.h"

#include <cstring>
#include <new>

#include "memory/warnings.h"

char (*code_array)[CODE_LINE_SIZE] = nullptr;
uint16_t* code_map = nullptr;
int16_t code_position = -1;
int16_t code_top = 0;
uint16_t instruct_loc = 0;

void code_buffer_setup() {
  if (!code_array) code_array = new (std::nothrow) char[CODE_LINES][CODE_LINE_SIZE];
  if (!code_map) code_map = new (std::nothrow) uint16_t[CODE_LINES];
  if (!code_array || !code_map) fatal_error(1);
  std::memset(code_array, 0, sizeof(char) * CODE_LINES * CODE_LINE_SIZE);
  std::memset(code_map, 0, sizeof(uint16_t) * CODE_LINES);
  code_top = 0;
  code_position = -1;
  instruct_loc = 0;
}

void clear_code_buffer() {
  for (int i = 0; i < CODE_LINES; ++i) {
    code_array[i][0] = '\0';
    code_map[i] = 0xFFFF;
  }
  code_top = 0;
  code_position = -1;
}
