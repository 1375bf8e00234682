/*
 * Defines the current colours, which start as a copy of the defaults.
 */
#include "machine/colors.h"

const SCREEN_COLORS default_colors = {7, 0, 4, 2, 1, 15, 2, 14, 0, 4, 15, 2,
                                      15, 4, 2, 15, 0, 14, 4, 14, 14, 4, 14, 4};
SCREEN_COLORS s_colors = default_colors;
