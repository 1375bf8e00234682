// The settings file "ZORBU.CFG" and the memory load file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/types.h"

// The settings file, in the working directory: the 24 colours, the five
// bytes of `simulation` and the byte of `sim_flags`, 30 bytes, no header.
constexpr char SETTINGS_FILE[] = "ZORBU.CFG";
constexpr int SETTINGS_FILE_SIZE = 30;

// Start-up: reads the settings file, or sets and writes the defaults when
// there is none. A short file leaves the rest at 0; only the first 30 bytes
// of a longer one count.
void get_screen_colors();
// The settings from a settings file's bytes, as get_screen_colors takes them.
void take_settings_file(const uint8_t* data, size_t size);
// The settings at their defaults (colours, chip, mode, crystal, run options
// and display switches), the file left alone.
void reset_settings();
// Every default of the settings (colours, chip, mode, crystal, run options
// and display switches; bits 6 and 7 of sim_flags stay), then the file.
// When the file cannot be created the program ends with status 1 and
// "Unable to create file ZORBU.CFG" on standard output.
void set_colors_default();
// Writes the 30 bytes as they stand now. FALSE when the file cannot be
// created or written.
BOOLEAN write_settings_file();
// The lines of a memory load file open for reading: each "address value"
// line stores its byte, each other line is passed by number (from 1) to
// `invalid_line`. false on a read error.
bool load_memory_stream(std::FILE* f, void (*invalid_line)(int number));
