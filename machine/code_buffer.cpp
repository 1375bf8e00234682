#include "machine/code_buffer.h"

#include <cstring>
#include <new>

#include "memory/warnings.h"

CODE_BUFFER code_buffer;

void code_buffer_setup() {
  if (!code_buffer.code_array) code_buffer.code_array = new (std::nothrow) char[CODE_LINES][CODE_LINE_SIZE];
  if (!code_buffer.code_map) code_buffer.code_map = new (std::nothrow) uint16_t[CODE_LINES];
  if (!code_buffer.code_array || !code_buffer.code_map) fatal_error(1);
  std::memset(code_buffer.code_array, 0, sizeof(char) * CODE_LINES * CODE_LINE_SIZE);
  std::memset(code_buffer.code_map, 0, sizeof(uint16_t) * CODE_LINES);
  code_buffer.code_top = 0;
  code_buffer.code_position = -1;
  code_buffer.instruct_loc = 0;
}

void clear_code_buffer() {
  for (int i = 0; i < CODE_LINES; ++i) {
    code_buffer.code_array[i][0] = '\0';
    code_buffer.code_map[i] = 0xFFFF;
  }
  code_buffer.code_top = 0;
  code_buffer.code_position = -1;
}
