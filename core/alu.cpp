/*
 * Gives callers the flag helpers without a CPU-state argument: each forwards to its namesake in
 * `alu`, with the global `current` as the state to work on. The set_flags helpers want a result
 * the caller has already computed; those that return a byte leave storing it to the caller.
 */
#include "core/alu.h"

#include "core/alu_inline.h"

// R comes first here but A comes first in and_perform, and the compiler cannot catch a swap of
// equal types. For 0x80 + 0x80, R arrives as 0x00 with the carry already cut off, so C has to come
// from the operands too.
void adc_set_flags(uint8_t R, uint8_t M, uint8_t A) { alu::adc_set_flags(current, R, M, A); }
void sub_set_flags(uint8_t R, uint8_t M, uint8_t A) { alu::sub_set_flags(current, R, M, A); }
// Compute R before this call, while C still holds the incoming borrow, because the call replaces
// C.
void sbc_set_flags(uint8_t R, uint8_t M, uint8_t A) { alu::sbc_set_flags(current, R, M, A); }
uint8_t and_perform(uint8_t A, uint8_t M) { return alu::and_perform(current, A, M); }
uint8_t ora_perform(uint8_t A, uint8_t M) { return alu::ora_perform(current, A, M); }
uint8_t eor_perform(uint8_t A, uint8_t M) { return alu::eor_perform(current, A, M); }
void bit_perform(uint8_t A, uint8_t M) { alu::bit_perform(current, A, M); }
void cmp_perform(uint8_t A, uint8_t M) { alu::cmp_perform(current, A, M); }
void lda_set_flags(uint8_t R) { alu::lda_set_flags(current, R); }
void addd_set_flags(uint16_t R, uint16_t M, uint8_t A) { alu::addd_set_flags(current, R, M, A); }
void subd_set_flags(uint16_t R, uint16_t M, uint8_t A) { alu::subd_set_flags(current, R, M, A); }
void cpd_perform(uint16_t M) { alu::cpd_perform(current, M); }
void cpx_perform(uint16_t M) { alu::cpx_perform(current, M); }
void cpy_perform(uint16_t M) { alu::cpy_perform(current, M); }
void ldd_set_flags(uint16_t value) { alu::ldd_set_flags(current, value); }
void std_set_flags(uint16_t value) { alu::std_set_flags(current, value); }
void sts_set_flags(uint16_t value) { alu::sts_set_flags(current, value); }
void sta_set_flags(uint8_t value) { alu::sta_set_flags(current, value); }
uint8_t neg_perform(uint8_t v) { return alu::neg_perform(current, v); }
uint8_t com_perform(uint8_t v) { return alu::com_perform(current, v); }
uint8_t lsr_perform(uint8_t v) { return alu::lsr_perform(current, v); }
// C is an input as well: 0x01 with C set gives 0x80 and leaves C set.
uint8_t ror_perform(uint8_t v) { return alu::ror_perform(current, v); }
uint8_t asr_perform(uint8_t v) { return alu::asr_perform(current, v); }
uint8_t asl_perform(uint8_t v) { return alu::asl_perform(current, v); }
uint8_t rol_perform(uint8_t v) { return alu::rol_perform(current, v); }
uint8_t dec_perform(uint8_t v) { return alu::dec_perform(current, v); }
uint8_t inc_perform(uint8_t v) { return alu::inc_perform(current, v); }
uint8_t tst_perform(uint8_t v) { return alu::tst_perform(current, v); }
uint8_t clr_perform(uint8_t v) { return alu::clr_perform(current, v); }
uint8_t bset_perform(uint8_t byte, uint8_t mask) { return alu::bset_perform(current, byte, mask); }
uint8_t bclr_perform(uint8_t byte, uint8_t mask) { return alu::bclr_perform(current, byte, mask); }
// `offset` is a signed byte, so 0xFE moves PC back by 2.
void brset_perform(uint8_t byte, uint8_t mask, uint8_t offset) { alu::brset_perform(current, byte, mask, offset); }
void brclr_perform(uint8_t byte, uint8_t mask, uint8_t offset) { alu::brclr_perform(current, byte, mask, offset); }
// Needs H and C as the addition left them: 0x19 + 0x28 gives 0x41 with H set, adjusted to 0x47.
void daa_perform() { alu::daa_perform(current); }
