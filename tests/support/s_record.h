// S-records for tests, written out here from the record rules: type, count
// (address, data and checksum bytes), address, data, and the ones'
// complement of the sum of count, address and data bytes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The record's text, without a line end.
inline std::string s_record(char type, uint16_t address, const std::vector<uint8_t>& data) {
  std::vector<unsigned> bytes = {static_cast<unsigned>(data.size() + 3), static_cast<unsigned>(address >> 8),
                                 static_cast<unsigned>(address & 0xFF)};
  bytes.insert(bytes.end(), data.begin(), data.end());
  unsigned sum = 0;
  std::string text = std::string("S") + type;
  char hex[3];
  for (unsigned b : bytes) {
    std::snprintf(hex, sizeof hex, "%02X", b);
    text += hex;
    sum += b;
  }
  std::snprintf(hex, sizeof hex, "%02X", ~sum & 0xFFu);
  return text + hex;
}
