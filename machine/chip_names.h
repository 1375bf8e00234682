// The chip variants by the names a user types for them.
#pragma once
#include <string_view>

// Equal but for the case of ASCII letters.
bool equal_ignoring_case(std::string_view a, std::string_view b);

// The chip code (1 to 8) of "MC68HC711E9", "68HC711E9" or "711E9", in either
// case, and of the MC68HC11 parts also by their suffix alone ("E9"); 0 for
// any other name.
int chip_by_name(std::string_view name);
