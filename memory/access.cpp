#include "memory/access.h"

#include "core/cpu.h"
#include "memory/memory.h"
#include "memory/warnings.h"

BOOLEAN watch_modified = FALSE;

namespace {
inline bool in_register_block(uint16_t a) {
  return a >= current.initlo && a <= static_cast<uint16_t>(current.initlo + 0x3F);
}
}  // namespace

uint8_t memread(uint16_t a) {
  if (!in_register_block(a)) {
    if (map_bits(a) & (MAP_RAM1 | MAP_RAM2)) return emul_ptr[a];
    raise_warning(1);
    return 0;
  }
  // Register block: the read actions of the register table are not built yet.
  return emul_ptr[a];
}

void memwrite(uint16_t a, uint8_t v) {
  if (map_ptr[a].watchpoint) watch_modified = TRUE;
  if (!in_register_block(a)) {
    if ((map_bits(a) & (MAP_RAM1 | MAP_RAM2)) == MAP_RAM1) {
      emul_ptr[a] = v;
    } else {
      raise_warning(2);
    }
    return;
  }
  // Register block: the write actions of the register table are not built yet.
  emul_ptr[a] = v;
}
