// The start-up of the simulated chip, and the reset of every record of the
// machine to its program start-up state.
#pragma once

// The start-up of the simulated chip once the settings are known: processor
// defaults, memory image, map and code buffer, ports, timer and interrupt
// bookkeeping, and the dispatch tables.
void build_machine();

// Puts every record of the machine back to its program start-up state:
// settings defaults, memory image and map, code buffer, ports, interrupts,
// timer, the SCI, the warning flags and the dispatch tables. The screen's
// records are the screen's own.
void reset_machine_records();
