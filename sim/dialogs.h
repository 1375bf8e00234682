// Register and port dialogs reached from the main loop.
#pragma once
#include "periph/ports.h"

void modify_port(PORT_INFO& port);
void modify_sp();
