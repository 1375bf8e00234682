/*
 * Gives every offset of the register block one row with its name, its warning and the actions a
 * read and a write set off. The access functions in memory/access.cpp use the offset as the index
 * into this table, so behaviour is changed here by choosing another action, not by adding a test
 * there. From the rows three 64-bit masks are derived, bit i standing for offset i, with which
 * memread_other and memwrite_other pick out the simple registers by one shift. A row that carries
 * a warning stays out of all three masks, so its accesses take the longer path that raises it.
 */
#include "memory/registers.h"

#include "memory/warnings.h"

namespace {
using R = REG_READ;
using W = REG_WRITE;
}  // namespace

// The SCI rows raise WARN_SCI only while the SCI is off; SPSR and SPDR
// raise it too.
constexpr REGISTER_INFO register_table[REGISTER_COUNT] = {
    // offset  name        warning     read            write
    {0x00, "PORTA",        WARN_NONE,  R::PORTA_INPUT, W::PORTA_PINS},
    {0x01, "reserved",     WARN_NONE,  R::BYTE,        W::REFUSE},
    {0x02, "PIOC",         WARN_PIOC,  R::BYTE,        W::IGNORE},
    {0x03, "PORTC",        WARN_NONE,  R::PORTC_INPUT, W::PORTC_PINS},
    {0x04, "PORTB",        WARN_NONE,  R::BYTE,        W::PORTB_STORE},
    {0x05, "PORTCL",       WARN_NONE,  R::BYTE,        W::REFUSE},
    {0x06, "reserved",     WARN_NONE,  R::BYTE,        W::REFUSE},
    {0x07, "DDRC",         WARN_NONE,  R::BYTE,        W::STORE},
    {0x08, "PORTD",        WARN_NONE,  R::PORTD_INPUT, W::PORTD_PINS},
    {0x09, "DDRD",         WARN_NONE,  R::BYTE,        W::STORE},
    {0x0A, "PORTE",        WARN_NONE,  R::PORTE_INPUT, W::REFUSE},
    {0x0B, "CFORC",        WARN_NONE,  R::BYTE,        W::CFORC_FORCE},
    {0x0C, "OC1M",         WARN_NONE,  R::BYTE,        W::BITS_7_TO_3},
    {0x0D, "OC1D",         WARN_NONE,  R::BYTE,        W::BITS_7_TO_3},
    {0x0E, "TCNT high",    WARN_NONE,  R::BYTE,        W::TCNT_BOOTSTRAP},
    {0x0F, "TCNT low",     WARN_NONE,  R::BYTE,        W::TCNT_BOOTSTRAP},
    {0x10, "TIC1 high",    WARN_NONE,  R::BYTE,        W::STORE},
    {0x11, "TIC1 low",     WARN_NONE,  R::BYTE,        W::STORE},
    {0x12, "TIC2 high",    WARN_NONE,  R::BYTE,        W::STORE},
    {0x13, "TIC2 low",     WARN_NONE,  R::BYTE,        W::STORE},
    {0x14, "TIC3 high",    WARN_NONE,  R::BYTE,        W::STORE},
    {0x15, "TIC3 low",     WARN_NONE,  R::BYTE,        W::STORE},
    {0x16, "TOC1 high",    WARN_NONE,  R::BYTE,        W::STORE},
    {0x17, "TOC1 low",     WARN_NONE,  R::BYTE,        W::STORE},
    {0x18, "TOC2 high",    WARN_NONE,  R::BYTE,        W::STORE},
    {0x19, "TOC2 low",     WARN_NONE,  R::BYTE,        W::STORE},
    {0x1A, "TOC3 high",    WARN_NONE,  R::BYTE,        W::STORE},
    {0x1B, "TOC3 low",     WARN_NONE,  R::BYTE,        W::STORE},
    {0x1C, "TOC4 high",    WARN_NONE,  R::BYTE,        W::STORE},
    {0x1D, "TOC4 low",     WARN_NONE,  R::BYTE,        W::STORE},
    {0x1E, "TI4/O5 high",  WARN_NONE,  R::BYTE,        W::STORE},
    {0x1F, "TI4/O5 low",   WARN_NONE,  R::BYTE,        W::STORE},
    {0x20, "TCTL1",        WARN_NONE,  R::BYTE,        W::STORE},
    {0x21, "TCTL2",        WARN_NONE,  R::BYTE,        W::STORE},
    {0x22, "TMSK1",        WARN_NONE,  R::BYTE,        W::STORE},
    {0x23, "TFLG1",        WARN_NONE,  R::BYTE,        W::CLEAR_ONES},
    {0x24, "TMSK2",        WARN_NONE,  R::BYTE,        W::TMSK2_STORE},
    {0x25, "TFLG2",        WARN_NONE,  R::BYTE,        W::CLEAR_ONES},
    {0x26, "PACTL",        WARN_NONE,  R::BYTE,        W::STORE},
    {0x27, "PACNT",        WARN_NONE,  R::BYTE,        W::STORE},
    {0x28, "SPCR",         WARN_SPI,   R::BYTE,        W::STORE},
    {0x29, "SPSR",         WARN_SCI,   R::BYTE,        W::STORE},
    {0x2A, "SPDR",         WARN_SCI,   R::BYTE,        W::STORE},
    {0x2B, "BAUD",         WARN_SCI,   R::SCI,         W::SCI},
    {0x2C, "SCCR1",        WARN_SCI,   R::SCI,         W::SCI},
    {0x2D, "SCCR2",        WARN_SCI,   R::SCI,         W::SCI},
    {0x2E, "SCSR",         WARN_SCI,   R::SCI,         W::SCI},
    {0x2F, "SCDR",         WARN_SCI,   R::SCI,         W::SCI},
    {0x30, "ADCTL",        WARN_AD,    R::BYTE,        W::STORE},
    {0x31, "ADR1",         WARN_AD,    R::BYTE,        W::STORE},
    {0x32, "ADR2",         WARN_AD,    R::BYTE,        W::STORE},
    {0x33, "ADR3",         WARN_AD,    R::BYTE,        W::STORE},
    {0x34, "ADR4",         WARN_AD,    R::BYTE,        W::STORE},
    {0x35, "BPROT",        WARN_BPROT, R::BYTE,        W::STORE},
    {0x36, "EPROG",        WARN_EPROG, R::BYTE,        W::STORE},
    {0x37, "reserved",     WARN_NONE,  R::BYTE,        W::REFUSE},
    {0x38, "reserved",     WARN_NONE,  R::BYTE,        W::REFUSE},
    {0x39, "OPTION",       WARN_OPTION,R::BYTE,        W::STORE},
    {0x3A, "COPRST",       WARN_COPRST,R::BYTE,        W::STORE},
    {0x3B, "PPROG",        WARN_PPROG, R::BYTE,        W::STORE},
    {0x3C, "HPRIO",        WARN_HPRIO, R::BYTE,        W::HPRIO_PSEL},
    {0x3D, "INIT",         WARN_INIT,  R::BYTE,        W::STORE},  // the block does not move
    {0x3E, "TEST1",        WARN_NONE,  R::BYTE,        W::REFUSE},
    {0x3F, "CONFIG",       WARN_CONFIG,R::BYTE,        W::STORE},
};

namespace {
// Compares each row's own offset with its index. A forgotten row is caught too: the rows after it
// move up by one, and the array's last element is filled with zeros, so its offset 0 does not
// match 63.
constexpr bool rows_in_offset_order() {
  for (int i = 0; i < REGISTER_COUNT; ++i)
    if (register_table[i].offset != i) return false;
  return true;
}
// The access path indexes by offset and does not look at the row's offset field, so a misplaced
// row would silently give a register its neighbour's actions.
static_assert(rows_in_offset_order(), "register_table row i must describe offset i");

// Builds a mask from the rows that `chosen` accepts and that have no warning. SPCR (0x28) is a
// plain STORE, yet its WARN_SPI keeps bit 40 clear.
constexpr uint64_t rows_without_warning(bool (*chosen)(const REGISTER_INFO&)) {
  uint64_t rows = 0;
  // The one must be 64 bits wide, as the shift goes up to 63; TFLG1 (0x23) is already bit 35.
  for (int i = 0; i < REGISTER_COUNT; ++i)
    if (register_table[i].warning == WARN_NONE && chosen(register_table[i])) rows |= uint64_t{1} << i;
  return rows;
}
}  // namespace

// Both TCNT bytes are in this mask, being BYTE rows without a warning; memread_other takes them
// out itself, since the counter must be brought up to date before it is read.
const uint64_t byte_read_registers = rows_without_warning([](const REGISTER_INFO& row) { return row.read == R::BYTE; });
// For these registers memwrite_other stores the byte without calling write_action, so a register
// that needs more than that must have an action other than STORE.
const uint64_t stored_registers = rows_without_warning([](const REGISTER_INFO& row) { return row.write == W::STORE; });
// Just TFLG1 and TFLG2, bits 35 and 37. Writing 0x80 to a flag register holding 0xC0 leaves 0x40.
// No bit is shared with stored_registers, because a row has a single write action.
const uint64_t ones_cleared_registers =
    rows_without_warning([](const REGISTER_INFO& row) { return row.write == W::CLEAR_ONES; });

// Takes the offset within the block, not an address: 0x23 gives "TFLG1", 0x40 and above give an
// empty string. The names are not unique, as several rows are called "reserved".
const char* register_name(unsigned offset) {
  return offset < REGISTER_COUNT ? register_table[offset].name : "";
}
