#pragma once

// Independent references for encoder tests: GNU as assembles Intel-syntax
// text and objdump decodes bytes. Both run as separate processes in a
// temporary folder.

#include <map>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

struct GnuAssembly {
    std::vector<BYTE> text;               // the .text section
    std::map<std::string, size_t> labels; // label -> offset in text
    std::string errors;                   // as's messages, empty on success
};

// True when as, objcopy, nm and objdump can be run.
bool GnuBinutilsAvailable();

// Assembles Intel-syntax source (".intel_syntax noprefix" is added) for
// 32-bit x86, or x86-64 when x64 is set.
GnuAssembly GnuAssemble(const std::string& source, bool x64);

// objdump's decoding of raw bytes, Intel syntax: offset -> instruction text
// with its blanks collapsed.
std::map<size_t, std::string> GnuDisassemble(const std::vector<BYTE>& bytes, bool x64);
