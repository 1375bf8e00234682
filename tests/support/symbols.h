// Symbol addresses of a test program, from the nm listing that its build
// script writes beside the S19.
#pragma once
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

inline std::map<std::string, uint16_t> load_symbols(const std::string& path) {
  std::map<std::string, uint16_t> symbols;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string value, kind, name;
    if (fields >> value >> kind >> name) symbols[name] = static_cast<uint16_t>(std::stoul(value, nullptr, 16));
  }
  return symbols;
}
