/*
 * Defines the single shared flags byte; the braces initialise `all`, the union's first member.
 */
#include "machine/sim_flags.h"

SIM_FLAGS sim_flags = {SIM_FLAGS_DEFAULT};
