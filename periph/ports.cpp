#include "periph/ports.h"

#include <cstring>

PORT_INFO porta_info, portb_info, portc_info, portd_info, porte_info;
bool timed_port_links_active = false;

namespace {
void defaults(PORT_INFO& p, uint16_t address) {
  p = PORT_INFO{};
  p.address = address;
  std::strcpy(p.input_filename, "none");
  std::strcpy(p.output_filename, "none");
  p.input = nullptr;
  p.output = nullptr;
  p.input_method = 0;
  p.output_method = 0;
  p.input_interval = 0.0001f;
  p.input_range[0] = 0.0001f;
  p.input_range[1] = 0.0005f;
  p.output_interval = 1.0f;
  p.output_range[0] = 1.0f;
  p.output_range[1] = 5.0f;
}
}  // namespace

void port_defaults() {
  timed_port_links_active = false;
  defaults(porta_info, PORTA_OFFSET);
  defaults(portb_info, PORTB_OFFSET);
  defaults(portc_info, PORTC_OFFSET);
  defaults(portd_info, PORTD_OFFSET);
  defaults(porte_info, PORTE_OFFSET);
}
