// The code window's buffer: disassembly lines in listing or trace order.
#pragma once
#include <cstdint>

constexpr int CODE_LINES = 1771;
constexpr int CODE_LINE_SIZE = 30;  // 29 characters and the terminator

extern char (*code_array)[CODE_LINE_SIZE];  // CODE_LINES lines
extern uint16_t* code_map;                  // address of each line
extern int16_t code_position;               // current line, -1 = empty
extern int16_t code_top;                    // first line shown

// Every line's text empty and address $FFFF; code_top 0, code_position -1.
void clear_code_buffer();
