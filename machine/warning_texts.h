// The texts of the warnings raised by the memory path (codes 1 to 15), row by
// row as the warning box shows them, and as one line for logs.
#pragma once
#include <string>

constexpr int WARNING_ROWS = 4;

// The rows of warning `code`, nullptr-terminated (at most WARNING_ROWS).
// Codes without a text (3, and anything outside 1 to 15) give an empty list.
const char* const* warning_rows(int code);

// The warning's own text on one line: the rows joined, the continuation
// indent folded to one space, the "(see manual for details)" row left out.
// A code without a text gives "".
std::string warning_line(int code);
