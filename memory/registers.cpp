#include "memory/registers.h"

namespace {
using R = REG_READ;
using W = REG_WRITE;
}  // namespace

// Warning codes: 2 write refused, 4 A/D, 5 SCI, 6 SPI, 7 PPROG, 8 BPROT,
// 9 EPROG, 10 OPTION, 11 COPRST, 12 CONFIG, 13 HPRIO, 14 INIT, 15 PIOC.
// The SCI rows raise warning 5 only while the SCI is off.
constexpr REGISTER_INFO register_table[REGISTER_COUNT] = {
    // offset  name        warning  read            write
    {0x00, "PORTA",        0,  R::PORTA_INPUT, W::PORTA_PINS},
    {0x01, "reserved",     0,  R::BYTE,        W::REFUSE},
    {0x02, "PIOC",         15, R::BYTE,        W::IGNORE},
    {0x03, "PORTC",        0,  R::PORTC_INPUT, W::PORTC_PINS},
    {0x04, "PORTB",        0,  R::BYTE,        W::PORTB_STORE},
    {0x05, "PORTCL",       0,  R::BYTE,        W::REFUSE},
    {0x06, "reserved",     0,  R::BYTE,        W::REFUSE},
    {0x07, "DDRC",         0,  R::BYTE,        W::STORE},
    {0x08, "PORTD",        0,  R::PORTD_INPUT, W::PORTD_PINS},
    {0x09, "DDRD",         0,  R::BYTE,        W::STORE},
    {0x0A, "PORTE",        0,  R::PORTE_INPUT, W::REFUSE},
    {0x0B, "CFORC",        0,  R::BYTE,        W::CFORC_FORCE},
    {0x0C, "OC1M",         0,  R::BYTE,        W::BITS_7_TO_3},
    {0x0D, "OC1D",         0,  R::BYTE,        W::BITS_7_TO_3},
    {0x0E, "TCNT high",    0,  R::BYTE,        W::TCNT_BOOTSTRAP},
    {0x0F, "TCNT low",     0,  R::BYTE,        W::TCNT_BOOTSTRAP},
    {0x10, "TIC1 high",    0,  R::BYTE,        W::STORE},
    {0x11, "TIC1 low",     0,  R::BYTE,        W::STORE},
    {0x12, "TIC2 high",    0,  R::BYTE,        W::STORE},
    {0x13, "TIC2 low",     0,  R::BYTE,        W::STORE},
    {0x14, "TIC3 high",    0,  R::BYTE,        W::STORE},
    {0x15, "TIC3 low",     0,  R::BYTE,        W::STORE},
    {0x16, "TOC1 high",    0,  R::BYTE,        W::STORE},
    {0x17, "TOC1 low",     0,  R::BYTE,        W::STORE},
    {0x18, "TOC2 high",    0,  R::BYTE,        W::STORE},
    {0x19, "TOC2 low",     0,  R::BYTE,        W::STORE},
    {0x1A, "TOC3 high",    0,  R::BYTE,        W::STORE},
    {0x1B, "TOC3 low",     0,  R::BYTE,        W::STORE},
    {0x1C, "TOC4 high",    0,  R::BYTE,        W::STORE},
    {0x1D, "TOC4 low",     0,  R::BYTE,        W::STORE},
    {0x1E, "TI4/O5 high",  0,  R::BYTE,        W::STORE},
    {0x1F, "TI4/O5 low",   0,  R::BYTE,        W::STORE},
    {0x20, "TCTL1",        0,  R::BYTE,        W::STORE},
    {0x21, "TCTL2",        0,  R::BYTE,        W::STORE},
    {0x22, "TMSK1",        0,  R::BYTE,        W::STORE},
    {0x23, "TFLG1",        0,  R::BYTE,        W::CLEAR_ONES},
    {0x24, "TMSK2",        0,  R::BYTE,        W::TMSK2_STORE},
    {0x25, "TFLG2",        0,  R::BYTE,        W::CLEAR_ONES},
    {0x26, "PACTL",        0,  R::BYTE,        W::STORE},
    {0x27, "PACNT",        0,  R::BYTE,        W::STORE},
    {0x28, "SPCR",         6,  R::BYTE,        W::STORE},
    {0x29, "SPSR",         5,  R::BYTE,        W::STORE},
    {0x2A, "SPDR",         5,  R::BYTE,        W::STORE},
    {0x2B, "BAUD",         5,  R::SCI,         W::SCI},
    {0x2C, "SCCR1",        5,  R::SCI,         W::SCI},
    {0x2D, "SCCR2",        5,  R::SCI,         W::SCI},
    {0x2E, "SCSR",         5,  R::SCI,         W::SCI},
    {0x2F, "SCDR",         5,  R::SCI,         W::SCI},
    {0x30, "ADCTL",        4,  R::BYTE,        W::STORE},
    {0x31, "ADR1",         4,  R::BYTE,        W::STORE},
    {0x32, "ADR2",         4,  R::BYTE,        W::STORE},
    {0x33, "ADR3",         4,  R::BYTE,        W::STORE},
    {0x34, "ADR4",         4,  R::BYTE,        W::STORE},
    {0x35, "BPROT",        8,  R::BYTE,        W::STORE},
    {0x36, "EPROG",        9,  R::BYTE,        W::STORE},
    {0x37, "reserved",     0,  R::BYTE,        W::REFUSE},
    {0x38, "reserved",     0,  R::BYTE,        W::REFUSE},
    {0x39, "OPTION",       10, R::BYTE,        W::STORE},
    {0x3A, "COPRST",       11, R::BYTE,        W::STORE},
    {0x3B, "PPROG",        7,  R::BYTE,        W::STORE},
    {0x3C, "HPRIO",        13, R::BYTE,        W::HPRIO_PSEL},
    {0x3D, "INIT",         14, R::BYTE,        W::STORE},  // the block does not move
    {0x3E, "TEST1",        0,  R::BYTE,        W::REFUSE},
    {0x3F, "CONFIG",       12, R::BYTE,        W::STORE},
};

namespace {
constexpr bool rows_in_offset_order() {
  for (int i = 0; i < REGISTER_COUNT; ++i)
    if (register_table[i].offset != i) return false;
  return true;
}
static_assert(rows_in_offset_order(), "register_table row i must describe offset i");
}  // namespace

const char* register_name(unsigned offset) {
  return offset < REGISTER_COUNT ? register_table[offset].name : "";
}
