// zorbu-run: the MC68HC11 simulator without a screen, for scripts, CI and
// grading. Everything is in sim/headless.cpp.
#include <cstdio>

#include "sim/headless.h"

int main(int argc, char** argv) { return headless_main(argc, argv, stdout, stderr); }
