// Condition-code helpers of the instruction families. Each works on the
// global current.CCR; the _perform helpers also return the result.
// Motorola's notation: A the accumulator (or D) before, M the operand, R the
// result, Xn bit n of X.
#pragma once
#include <cstdint>

// 8-bit arithmetic and logic.
void adc_set_flags(uint8_t R, uint8_t M, uint8_t A);  // ADD, ADC, ABA: H N Z V C
void sub_set_flags(uint8_t R, uint8_t M, uint8_t A);  // SUB, SBA: N Z V C
void sbc_set_flags(uint8_t R, uint8_t M, uint8_t A);  // SBC: N Z V C
uint8_t and_perform(uint8_t A, uint8_t M);            // N Z, V = 0
uint8_t ora_perform(uint8_t A, uint8_t M);
uint8_t eor_perform(uint8_t A, uint8_t M);
void bit_perform(uint8_t A, uint8_t M);               // flags of A AND M
void cmp_perform(uint8_t A, uint8_t M);               // flags of A - M
void lda_set_flags(uint8_t R);                        // N Z, V = 0

// 16-bit; `A` is ACCA before the instruction (the high byte of D).
void addd_set_flags(uint16_t R, uint16_t M, uint8_t A);
void subd_set_flags(uint16_t R, uint16_t M, uint8_t A);
void cpd_perform(uint16_t M);  // flags of D - M
void cpx_perform(uint16_t M);  // flags of X - M
void cpy_perform(uint16_t M);  // flags of Y - M
void ldd_set_flags(uint16_t value);
void std_set_flags(uint16_t value);
void sts_set_flags(uint16_t value);
void sta_set_flags(uint8_t value);

// Unary operations on a byte; each returns the result.
uint8_t neg_perform(uint8_t v);
uint8_t com_perform(uint8_t v);
uint8_t lsr_perform(uint8_t v);
uint8_t ror_perform(uint8_t v);
uint8_t asr_perform(uint8_t v);
uint8_t asl_perform(uint8_t v);
uint8_t rol_perform(uint8_t v);
uint8_t dec_perform(uint8_t v);
uint8_t inc_perform(uint8_t v);
uint8_t tst_perform(uint8_t v);  // returns v unchanged
uint8_t clr_perform(uint8_t v);  // ignores v, returns 0

// Bit operations.
uint8_t bset_perform(uint8_t byte, uint8_t mask);  // byte OR mask; N Z, V = 0
uint8_t bclr_perform(uint8_t byte, uint8_t mask);  // byte AND NOT mask
// Add the signed offset to PC when every mask bit is set (brset) or clear
// (brclr) in the byte; no flag changes.
void brset_perform(uint8_t byte, uint8_t mask, uint8_t offset);
void brclr_perform(uint8_t byte, uint8_t mask, uint8_t offset);

// Decimal adjust of ACCA after a BCD addition (N Z C).
void daa_perform();
