// The S-record loader and the file name box.
#pragma once
#include "core/types.h"

void loads19();
void get_new_pc();
// The file name box: asks for a name into `name` (13 bytes). FALSE on Escape.
// `border` is the frame colour (window_border, or edit_value_foreground for
// the Options menu).
BOOLEAN file_name_box(char* name, int border);
