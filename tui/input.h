// Single-line input fields drawn in place.
#pragma once
#include <cstdint>

#include "core/types.h"

uint16_t get_value(int x, int y, int n, int background, int foreground);
// A file name of up to FILE_NAME_LENGTH characters into `destination`
// (FILE_NAME_SIZE bytes); FALSE on Escape.
BOOLEAN get_name(char* destination, int x, int y, int background, int foreground);
BOOLEAN getfloat(int x, int y, int w, int background, int foreground, float* result);
uint16_t value(const char* text, int count);
