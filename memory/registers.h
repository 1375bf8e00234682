// The 64 registers of the on-chip register block: where the block lies,
// their offsets from its base, their names, the bits that more than one part
// of the simulator looks at, and what a data access of the simulated program
// does to each register (memread/memwrite in memory/access.h carry the
// actions out). Every part of the simulator names the registers from here.
#pragma once
#include <cstdint>

#include "core/cpu.h"
#include "memory/memory.h"

// The block's base address. A write to INIT does not move the block, so it
// is a constant; current.initlo shows it (the processor defaults and the
// reset set it from here).
constexpr uint16_t REGISTER_BLOCK = 0x1000;

// Offsets from the register block base. A 16-bit register is named by its
// high byte; its low byte is the next offset.
enum REGISTER_OFFSET : uint8_t {
  PORTA = 0x00, RESERVED_01 = 0x01, PIOC = 0x02, PORTC = 0x03,
  PORTB = 0x04, PORTCL = 0x05, RESERVED_06 = 0x06, DDRC = 0x07,
  PORTD = 0x08, DDRD = 0x09, PORTE = 0x0A, CFORC = 0x0B,
  OC1M = 0x0C, OC1D = 0x0D, TCNT = 0x0E,
  TIC1 = 0x10, TIC2 = 0x12, TIC3 = 0x14,
  TOC1 = 0x16, TOC2 = 0x18, TOC3 = 0x1A, TOC4 = 0x1C, TI4O5 = 0x1E,
  TCTL1 = 0x20, TCTL2 = 0x21, TMSK1 = 0x22, TFLG1 = 0x23,
  TMSK2 = 0x24, TFLG2 = 0x25, PACTL = 0x26, PACNT = 0x27,
  SPCR = 0x28, SPSR = 0x29, SPDR = 0x2A, BAUD = 0x2B,
  SCCR1 = 0x2C, SCCR2 = 0x2D, SCSR = 0x2E, SCDR = 0x2F,
  ADCTL = 0x30, ADR1 = 0x31, ADR2 = 0x32, ADR3 = 0x33, ADR4 = 0x34,
  BPROT = 0x35, EPROG = 0x36, RESERVED_37 = 0x37, RESERVED_38 = 0x38,
  OPTION = 0x39, COPRST = 0x3A, PPROG = 0x3B, HPRIO = 0x3C,
  INIT = 0x3D, TEST1 = 0x3E, CONFIG = 0x3F,
};

constexpr int REGISTER_COUNT = 64;

// Register bits.
enum : uint8_t {
  // PACTL
  PACTL_DDRA7 = 0x80, PACTL_PAEN = 0x40, PACTL_PAMOD = 0x20, PACTL_PEDGE = 0x10,
  PACTL_DDRA3 = 0x08, PACTL_I4O5 = 0x04, PACTL_RTR = 0x03,
  // TFLG2 flags, and TMSK2 enables at the same places
  TFLG2_TOF = 0x80, TFLG2_RTIF = 0x40, TFLG2_PAOVF = 0x20, TFLG2_PAIF = 0x10,
  TMSK2_FLAG_ENABLES = 0xF0, TMSK2_PR = 0x03,
  // HPRIO
  HPRIO_RBOOT = 0x80, HPRIO_PSEL = 0x0F,
};

// What a read of the register does before the stored byte is returned.
enum class REG_READ : uint8_t {
  BYTE,           // nothing: the stored byte
  PORTA_INPUT,    // "Verbose" input for port A, then the byte
  PORTC_INPUT,    // "Verbose" input for port C, then the byte
  PORTD_INPUT,    // "Verbose" input for port D, then the byte
  PORTE_INPUT,    // "Verbose" input for port E, then the byte
  SCI,            // SCI off: the byte; on: the SCI's read (periph/sci.h), no warning
};

// What a write of value v does.
enum class REG_WRITE : uint8_t {
  STORE,           // store v
  REFUSE,          // WARN_WRITE_REFUSED, nothing stored (input-only or reserved)
  IGNORE,          // nothing stored; the register's own warning says why
  PORTA_PINS,      // PORTA pin merge, then "Verbose" output for port A
  PORTC_PINS,      // expanded without PRU: refused; else DDRC outputs take v, output C
  PORTB_STORE,     // expanded without PRU: refused; else store, output B
  PORTD_PINS,      // bits 5-0 with DDRD set take v, then output D (six bits)
  CFORC_FORCE,     // store v with bits 2-0 cleared, set write_to_cforc
  BITS_7_TO_3,     // store v with bits 2-0 cleared
  TCNT_BOOTSTRAP,  // bootstrap mode: store; other modes: WARN_WRITE_REFUSED, nothing stored
  CLEAR_ONES,      // every bit that is 1 in v is cleared, the others kept
  TMSK2_STORE,     // store v with bits 3 and 2 cleared
  HPRIO_PSEL,      // bits 3-0 take v's bits 3-0, bits 7-4 kept
  SCI,             // SCI off: store v; on: the SCI's write (periph/sci.h), no warning
};

struct REGISTER_INFO {
  uint8_t offset;
  const char* name;  // MC68HC11 name; "reserved" for the unused offsets
  uint8_t warning;   // raised before the read and before the write; WARN_NONE = none
  REG_READ read;
  REG_WRITE write;
};

// One row per offset, row i for offset i.
extern const REGISTER_INFO register_table[REGISTER_COUNT];

// The registers whose row asks for nothing but the access itself, bit i for
// offset i, as register_table gives them: no warning, and a read of the
// stored byte (REG_READ::BYTE), a write that stores v (REG_WRITE::STORE) or
// clears its ones (REG_WRITE::CLEAR_ONES).
extern const uint64_t byte_read_registers;
extern const uint64_t stored_registers;
extern const uint64_t ones_cleared_registers;
// The name of the register at `offset` (0 to $3F); "" for larger offsets.
const char* register_name(unsigned offset);

// The block in the memory image, without any side effect (for the reset, the
// peripherals, the dialogs and the windows): register_block()[offset].
inline uint8_t* register_block() { return emul_ptr + REGISTER_BLOCK; }
inline uint8_t& register_byte(uint8_t offset) { return register_block()[offset]; }
