// Operations of subsystems that are not built yet. Each is a plain no-op so
// that the program links and runs; a subsystem that lands removes its
// section from this file. Nothing here is the finished behaviour.
#include "periph/ports.h"
#include "sim/dialogs.h"
#include "sim/settings.h"
#include "ui/menus.h"

// ---- port file transfers ----
void porta_update() {}
void portb_update() {}
void portc_update() {}
void portd_update() {}
void porte_update() {}
float random_float(float low, float) { return low; }

// ---- menus, settings file, dialogs ----
void mainmenu(int) {}
void get_screen_colors() {}
void set_colors_default() {}
void modify_port(PORT_INFO&) {}
void modify_sp() {}
