// Register, memory and configuration dialogs.
#pragma once

void modify_accumulators();
void modify_index();
void modify_sp();
void modify_ccr();
void modify_memory();
void chip_select();
void mode_select();
void clock_select();
