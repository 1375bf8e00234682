// The S-record loader and the file name box.
#pragma once
#include "core/types.h"

void loads19();
void get_new_pc();
// The file name box: asks for a name into `name` (13 bytes). FALSE on Escape.
// `border` is the frame colour (window_border, or edit_value_foreground for
// the Options menu).
BOOLEAN file_name_box(char* name, int border);

// The reset that starts every load: memory map, register block and marks,
// processor registers, no interrupt pending, no WAI or STOP in force, and an
// empty code buffer.
void reset_for_load();
// Copies the S1 records of the file into the memory image. FALSE when the
// file cannot be opened. Shared by loads19 and the headless runner.
BOOLEAN read_s19_file(const char* path);
