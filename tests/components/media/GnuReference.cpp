// objdump as the independent decoder of the VLC input's code: the assembler
// tests' runner, built into this program too.

#include "tests/asm/GnuBinutils.cpp"
