// zorbu-run: the MC68HC11 simulator without a screen, for scripts, CI and
// grading. sim/headless.h lists the files that make it up.
#include <cstdio>

#include "sim/headless.h"

int main(int argc, char** argv) { return headless_main(argc, argv, stdout, stderr); }
