// objdump as the independent decoder of the machine code the modulation
// matrix writes: the assembler tests' runner, built into this program too.

#include "tests/asm/GnuBinutils.cpp"
