// The timer system: free-running counter, output compares, input captures,
// real-time interrupt and pulse accumulator.
#pragma once
#include <cstdint>

#include "core/types.h"

extern WORD_SPLIT tcnt_start;     // TCNT before this step's advance
extern uint8_t tcnt_overflow;     // 1 when TCNT wrapped during this step
extern uint8_t write_to_cforc;    // set by a CFORC write, cleared by output_compares
extern BYTE_SPLIT porta_saved;    // PORTA as the edge detector saw it last

void update_TCNT();
void output_compares();
void input_captures();
void real_time_interrupt();
void pulse_accumulator();

// Puts the timer's own bookkeeping back to its program start-up values
// (the records that nothing but a program start sets).
void timer_startup_state();
