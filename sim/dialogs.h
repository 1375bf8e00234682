// The port dialogs reached from the main loop and the Modify menu.
#pragma once
#include "periph/ports.h"

void modify_port(PORT_INFO& port);
void modify_ports();
