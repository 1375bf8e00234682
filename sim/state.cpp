/*
 * Defines the shared state, starting with all three windows marked for redrawing.
 */
#include "sim/state.h"

SIM_FLAGS sim_flags = {SIM_FLAGS_DEFAULT};
BOOLEAN refresh_code_window = TRUE;
BOOLEAN refresh_mem_window = TRUE;
BOOLEAN refresh_reg_window = TRUE;
int8_t quit_flag = 0;
char filename[13] = "";
uint16_t mem_view_top = 0;
uint16_t mem_first_watch = 0;
