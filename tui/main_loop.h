// Start-up, the main loop and shutdown of the interactive program.
#pragma once
#include "tui/zorbu_options.h"

// Start-up steps after the console is attached: settings (with the command
// line's machine choices over them), main screen and title box, processor
// defaults, memory, ports, interrupts, dispatch tables, and then the
// command line's program, if any.
void startup(const ZorbuOptions& options = {});
// One pass of the main loop: refresh, left button, right button, keyboard.
void main_loop_pass();
// Repeats main_loop_pass until quit_flag is set.
void main_loop();
// Restores the console for the operating system.
void shutdown_console();
