// Operations of subsystems that are not built yet. Each is a plain no-op so
// that the program links and runs; a subsystem that lands removes its
// section from this file. Nothing here is the finished behaviour.
#include "periph/ports.h"
#include "sim/dialogs.h"
#include "sim/port_set.h"

// ---- port file transfers and the port dialog ----
void porta_update() {}
void portb_update() {}
void portc_update() {}
void portd_update() {}
void porte_update() {}
float random_float(float low, float) { return low; }
void modify_port(PORT_INFO&) {}
void modify_ports() {}
BOOLEAN save_port_set(const char*) { return FALSE; }
BOOLEAN load_port_set(const char*) { return FALSE; }
