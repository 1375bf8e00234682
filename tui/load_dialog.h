// The load of a program as the user asks for it: the file name box, the
// start PC box, F2's load and the load of the program named on zorbu's
// command line.
#pragma once
#include <cstddef>

#include "core/types.h"
#include "machine/program_start.h"
#include "machine/s19_loader.h"

// The reset of a load (reset_for_load), and the code, memory and register
// windows to be drawn again.
void reset_view_for_load();
// F2 and File, Load: the name, the load with its notes, the start PC.
// Escape in the name box, or a file that cannot be read, changes nothing
// but the status line; the reset of the load comes once the file is read.
void loads19();
// The start PC box: the PC typed, or `start` (shown under the field) on an
// empty Enter or Escape.
void get_new_pc(const ProgramStart& start);
// The file name box: asks for a name, path included, into `name` (`size`
// bytes, FILE_PATH_SIZE for the longest name the box takes); a name longer
// than its field scrolls in it. FALSE on Escape. `border` is the frame
// colour (window_border, or edit_value_foreground for the Options menu).
BOOLEAN file_name_box(char* name, size_t size, int border);
// Reads the program file of a load and tells the user how it went: a note on
// the status line, ERR_OPEN_FILE when it cannot be read (or is an ELF file
// that is refused, the reason on the status line). FALSE when nothing
// was read, and then nothing was reset; otherwise reset_view_for_load came
// before the records went into memory.
BOOLEAN load_with_notes(const char* name, S19Load& load);
// zorbu PROGRAM: the program loaded after the title box as F2 loads it (the
// notes on the status line, ERR_OPEN_FILE for a file that cannot be read),
// started at its reset vector when its records set both bytes, otherwise at
// the PC asked for in the start PC box (the S9 record's address, or $0000,
// on an empty Enter).
void load_startup_program(const char* path);
