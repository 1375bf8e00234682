#include "machine/program_start.h"

#include "memory/registers.h"
#include "periph/interrupts.h"

uint16_t reset_vector_address() { return vector_address(0xFFFE, register_byte(HPRIO)); }
