// The port dialogs reached from the main loop and the Modify menu.
#pragma once
#include "core/types.h"
#include "periph/ports.h"

// The dialog on one port's record, " PORT B " on its frame: its value and its
// two file links. A file box starts with the linked name, and Enter on it
// leaves the open link as it is; a name longer than the record holds
// (FILE_NAME_LENGTH) changes nothing and shows PORT_NAME_TOO_LONG on the
// status line. Every change takes effect at once; returns when OK is
// pressed, with the screen restored and refresh_reg_window set.
void modify_port(PORT_INFO& port);
constexpr const char* PORT_NAME_TOO_LONG = "Port file names are at most 12 characters";
static_assert(FILE_NAME_LENGTH == 12, "PORT_NAME_TOO_LONG says 12");
// The port chooser ("portA" .. "portE") of the Modify menu; the chosen port
// opens modify_port.
void modify_ports();

constexpr int PORT_DIALOG_BUTTONS = 12;
// Draws the dialog's twelve buttons, each marked when its flag is set.
void put_all_buttons(const BOOLEAN flags[PORT_DIALOG_BUTTONS]);
// Shows button n pressed; the two reset buttons pause 150 ms after it.
void push_correct_button(int n);
