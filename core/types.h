// Shared types of the simulator: the BOOLEAN of the records, the size of a
// file name and the bit views of bytes and words.
#pragma once
#include <cstdint>

typedef uint16_t BOOLEAN;
#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
#define TRUE 1
#endif

// A file name as the program keeps it: up to 12 characters (a DOS 8.3 name)
// and the terminator.
constexpr int FILE_NAME_SIZE = 13;
constexpr int FILE_NAME_LENGTH = FILE_NAME_SIZE - 1;

// A byte seen whole or bit by bit (b0 is the least significant bit).
union BYTE_SPLIT {
  uint8_t all;
  struct {
    uint8_t b0 : 1, b1 : 1, b2 : 1, b3 : 1, b4 : 1, b5 : 1, b6 : 1, b7 : 1;
  };
};

// A 16-bit word seen whole, as bytes, or bit by bit.
union WORD_SPLIT {
  uint16_t all;
  struct {
    uint8_t low;
    uint8_t high;
  };
  struct {
    uint16_t b0 : 1, b1 : 1, b2 : 1, b3 : 1, b4 : 1, b5 : 1, b6 : 1, b7 : 1,
        b8 : 1, b9 : 1, b10 : 1, b11 : 1, b12 : 1, b13 : 1, b14 : 1, b15 : 1;
  };
};
