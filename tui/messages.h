// The error and warning boxes. fatal_error lives with the warning interface
// (memory/warnings.h) so the core can reach it without a screen.
#pragma once

void non_fatal_error(int type);
void warning_message(int type);
