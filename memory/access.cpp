#include "memory/access.h"

#include "core/cpu.h"
#include "memory/memory.h"
#include "memory/port_hooks.h"
#include "memory/registers.h"
#include "memory/warnings.h"
#include "periph/clock.h"
#include "periph/interrupts.h"
#include "periph/ports.h"
#include "periph/sci.h"
#include "periph/timer.h"


namespace {

inline bool in_register_block(uint16_t a) { return a >= REGISTER_BLOCK && a < REGISTER_BLOCK + REGISTER_COUNT; }

inline uint8_t& reg(uint8_t offset) { return register_byte(offset); }

// The bits of `value` selected by `mask` replace those of `old`.
inline uint8_t merge(uint8_t old, uint8_t value, uint8_t mask) {
  return static_cast<uint8_t>((old & ~mask) | (value & mask));
}

// Ports B and C have no pins of their own in expanded mode; a port
// replacement unit gives them back.
inline bool ports_b_c_replaced() {
  return simulation.mode == MODE_EXPANDED && !simulation.port_replacement_unit;
}

// ---- "Verbose" transfers ----

bool verbose_input(PORT_INFO& info, PORT_ID port, uint8_t* value) {
  if (info.input_method != 0 || !info.input) return false;
  return port_hooks(port).input(info, value);
}

void verbose_output(PORT_INFO& info, PORT_ID port, uint8_t value) {
  if (info.output_method != 0 || !info.output) return;
  port_hooks(port).output(info, value);
}

// The PORTA bits a write reaches: PA6-PA4 always; PA7 when it is an output
// or driven by OC1; PA3 when it is an output, the output compare OC5
// (I4/O5 clear) or driven by OC1. PA2-PA0 are input only.
uint8_t porta_write_mask() {
  const uint8_t pactl = reg(PACTL), oc1m = reg(OC1M);
  uint8_t mask = 0x70;
  if ((pactl & PACTL_DDRA7) || (oc1m & 0x80)) mask |= 0x80;
  if ((pactl & PACTL_DDRA3) || !(pactl & PACTL_I4O5) || (oc1m & 0x08)) mask |= 0x08;
  return mask;
}

// A register's warning, raised before its read or write action. The SCI's
// registers only warn while the SCI is off.
[[gnu::noinline]] void register_warning(const REGISTER_INFO& row, uint16_t address) {
  if (row.read == REG_READ::SCI && sci_active) return;
  raise_warning(row.warning, address);
}

void read_action(uint8_t offset, REG_READ action) {
  uint8_t v;
  switch (action) {
    case REG_READ::BYTE:
      break;
    case REG_READ::SCI:
      if (sci_active) sci_read(offset);
      break;
    case REG_READ::PORTA_INPUT:
      // The edge detector's copy moves only when new pin values come in.
      if (verbose_input(porta_info, PORT_A, &v)) {
        timer_state.porta_saved.all = reg(PORTA);
        reg(PORTA) = merge(reg(PORTA), v, porta_input_mask());
        peripherals_due_now();  // the captures and the pulse accumulator look at the pins
      }
      break;
    case REG_READ::PORTC_INPUT:
      if (verbose_input(portc_info, PORT_C, &v)) reg(PORTC) = merge(reg(PORTC), v, ~reg(DDRC) & 0xFF);
      break;
    case REG_READ::PORTD_INPUT:
      if (verbose_input(portd_info, PORT_D, &v)) reg(PORTD) = merge(reg(PORTD), v, ~reg(DDRD) & 0x3F);
      break;
    case REG_READ::PORTE_INPUT:
      if (verbose_input(porte_info, PORT_E, &v)) reg(PORTE) = v;
      break;
  }
}

void write_action(uint8_t offset, REG_WRITE action, uint8_t v) {
  uint8_t& r = reg(offset);
  switch (action) {
    case REG_WRITE::STORE:
      r = v;
      break;
    case REG_WRITE::REFUSE:
      raise_warning(WARN_WRITE_REFUSED, REGISTER_BLOCK + offset);
      break;
    case REG_WRITE::IGNORE:
      break;
    case REG_WRITE::PORTA_PINS:
      r = merge(r, v, porta_write_mask());
      verbose_output(porta_info, PORT_A, r);
      break;
    case REG_WRITE::PORTC_PINS:
      if (ports_b_c_replaced()) {
        raise_warning(WARN_WRITE_REFUSED, REGISTER_BLOCK + offset);
        break;
      }
      r = merge(r, v, reg(DDRC));
      verbose_output(portc_info, PORT_C, r);
      break;
    case REG_WRITE::PORTB_STORE:
      if (ports_b_c_replaced()) {
        raise_warning(WARN_WRITE_REFUSED, REGISTER_BLOCK + offset);
        break;
      }
      r = v;
      verbose_output(portb_info, PORT_B, v);
      break;
    case REG_WRITE::PORTD_PINS:
      r = merge(r, v, reg(DDRD) & 0x3F);
      verbose_output(portd_info, PORT_D, r);
      break;
    case REG_WRITE::CFORC_FORCE:
      r = v & 0xF8;
      timer_state.write_to_cforc = 1;
      break;
    case REG_WRITE::BITS_7_TO_3:
      r = v & 0xF8;
      break;
    case REG_WRITE::TCNT_BOOTSTRAP:
      if (simulation.mode == MODE_BOOTSTRAP) {
        r = v;
      } else {
        raise_warning(WARN_WRITE_REFUSED, REGISTER_BLOCK + offset);
      }
      break;
    case REG_WRITE::CLEAR_ONES:
      r = r & ~v;
      break;
    case REG_WRITE::TMSK2_STORE:
      r = v & 0xF3;
      break;
    case REG_WRITE::HPRIO_PSEL:
      r = merge(r, v, 0x0F);
      break;
    case REG_WRITE::SCI:
      if (sci_active) {
        sci_write(offset, v);
      } else {
        r = v;
      }
      break;
  }
}

}  // namespace

// PA2-PA0 always; PA7 unless it is an output (DDRA7) or driven by OC1; PA3
// only when it is the input capture IC4 (I4/O5 set) and neither an output
// nor driven by OC1. PA6-PA4 are output compare pins.
uint8_t porta_input_mask() {
  const uint8_t pactl = reg(PACTL), oc1m = reg(OC1M);
  uint8_t mask = 0x07;
  if (!(pactl & PACTL_DDRA7) && !(oc1m & 0x80)) mask |= 0x80;
  if ((pactl & PACTL_I4O5) && !(pactl & PACTL_DDRA3) && !(oc1m & 0x08)) mask |= 0x08;
  return mask;
}

namespace {

// memread_other for every access its direct path leaves out.
[[gnu::noinline]] uint8_t memread_with_effects(uint16_t a) {
  if (!in_register_block(a)) {
    if (map_bits(a) & (MAP_RAM1 | MAP_RAM2)) return emul_ptr[a];
    ask_attention(ATTENTION_STEP);
    raise_warning(WARN_NO_MEMORY, a);
    return 0;
  }
  const uint8_t offset = static_cast<uint8_t>(a - REGISTER_BLOCK);
  const REGISTER_INFO& row = register_table[offset];
  // A register read as a byte, which neither warns nor is the counter,
  // changes nothing the checks after a step look at (TOC2 read by an
  // interrupt handler); every other read asks for them.
  if (row.read != REG_READ::BYTE || row.warning || offset == TCNT || offset == TCNT + 1)
    ask_attention(ATTENTION_STEP);
  if (row.warning) [[unlikely]] register_warning(row, a);
  if (offset == TCNT || offset == TCNT + 1) peripherals_sync();  // TCNT as it stands now
  read_action(offset, row.read);
  return emul_ptr[a];
}

// What follows every write to the register block: the timer's interrupt
// sources, and the schedule when the register moves it.
inline void register_written(uint8_t offset, uint8_t tflg1_before) {
  refresh_timer_interrupts();
  if (register_moves_schedule(offset) &&
      (offset != TFLG1 || compare_flags_cleared_matter(tflg1_before, reg(TFLG1), register_block())))
    peripherals_changed();
}

// memwrite_other for every access its direct path leaves out.
[[gnu::noinline]] void memwrite_with_effects(uint16_t a, uint8_t v) {
  ask_attention(ATTENTION_STEP);
  if ((map_bits(a) & MAP_LISTED) && listed_byte_written) [[unlikely]] listed_byte_written(a);
  // First, so that a refused write to a watched address still counts.
  if (map_bits(a) & MAP_WATCHPOINT) {
    events.watch_modified = TRUE;
    event_details.watch_address = a;
  }
  if (!in_register_block(a)) {
    if ((map_bits(a) & (MAP_RAM1 | MAP_RAM2)) == MAP_RAM1) {
      emul_ptr[a] = v;
    } else {
      raise_warning(WARN_WRITE_REFUSED, a);
    }
    return;
  }
  const uint8_t offset = static_cast<uint8_t>(a - REGISTER_BLOCK);
  const REGISTER_INFO& row = register_table[offset];
  if (row.warning) [[unlikely]] register_warning(row, a);
  // The timer brought to now under the registers as they were where the
  // write needs it; then the write.
  if (write_needs_sync(offset)) peripherals_sync();
  const uint8_t tflg1_before = reg(TFLG1);
  write_action(offset, row.write, v);
  register_written(offset, tflg1_before);
}

// The registers read without anything else happening: a byte without a
// warning, but the counter, which is brought to the present first.
constexpr uint64_t COUNTER_BYTES = uint64_t{3} << TCNT;

}  // namespace

// The registers whose rows ask for the access alone come first (a compare
// register read or written by an interrupt handler, a flag cleared).
uint8_t memread_other(uint16_t a) {
  const uint16_t offset = static_cast<uint16_t>(a - REGISTER_BLOCK);
  if (offset < REGISTER_COUNT && ((byte_read_registers & ~COUNTER_BYTES) >> offset) & 1) return emul_ptr[a];
  return memread_with_effects(a);
}

void (*listed_byte_written)(uint16_t address) = nullptr;

void memwrite_other(uint16_t a, uint8_t v) {
  const uint16_t offset = static_cast<uint16_t>(a - REGISTER_BLOCK);
  if (offset < REGISTER_COUNT && (((stored_registers | ones_cleared_registers) >> offset) & 1) &&
      (map_bits(a) & (MAP_LISTED | MAP_WATCHPOINT)) == 0) {
    ask_attention(ATTENTION_STEP);
    uint8_t& r = reg(static_cast<uint8_t>(offset));
    const uint8_t tflg1_before = reg(TFLG1);
    r = ((ones_cleared_registers >> offset) & 1) ? static_cast<uint8_t>(r & ~v) : v;
    register_written(static_cast<uint8_t>(offset), tflg1_before);
    return;
  }
  memwrite_with_effects(a, v);
}
