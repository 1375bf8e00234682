// Texts of instructions kept by address, so that a trace that meets an
// instruction again with the same bytes writes its text without
// disassembling it again. A text is kept only for an instruction whose five
// bytes all lie in memory whose reading has no side effect (RAM, ROM or
// EEPROM outside the register block, no watchpoint): there the same bytes
// at the same address always give the same text. Nothing is kept or taken
// while the processor is stopped or waiting; those steps disassemble.
#pragma once
#include <cstdint>
#include <cstring>

#include "memory/memory.h"

// The longest instruction: a prefix, the opcode and three operand bytes.
constexpr int LONGEST_INSTRUCTION = 5;
// The last address whose eight bytes lie inside the image.
constexpr uint16_t LAST_KEPT_ADDRESS = 0x10000 - sizeof(uint64_t);

// The five bytes from `address`, read straight from the image; only for an
// address up to LAST_KEPT_ADDRESS.
inline uint64_t instruction_bytes(uint16_t address) {
  uint64_t v;
  std::memcpy(&v, emul_ptr + address, sizeof v);
  return v & ((uint64_t{1} << (8 * LONGEST_INSTRUCTION)) - 1);
}

// Writes the text kept for the instruction at `address`, as its bytes are
// now, over `line`: the text and its terminator, all that the disassembly
// writes (the bytes after it stay as they are). False when none is kept.
bool write_kept_text(uint16_t address, char* line);
// Keeps the text that the disassembly has just written to `line` for the
// instruction at `address`, when it can be kept.
void keep_text(uint16_t address, const char* line);
// Forgets every text kept (a new run: the memory, its map or the program
// may have changed).
void forget_kept_texts();
