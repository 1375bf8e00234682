// Operations of subsystems that are not built yet. Each is a plain no-op so
// that the program links and runs; a subsystem that lands removes its
// section from this file. Nothing here is the finished behaviour.
#include <cstdint>

#include "core/cpu.h"
#include "periph/interrupts.h"
#include "periph/ports.h"
#include "periph/timer.h"
#include "sim/dialogs.h"
#include "sim/loader.h"
#include "sim/run.h"
#include "sim/settings.h"
#include "ui/input.h"
#include "ui/main_screen.h"
#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/windows.h"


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
