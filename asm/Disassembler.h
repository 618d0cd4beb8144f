#pragma once

// The disassembler of the instructions that the encoder produces, and the
// machine-code listing that the crash report and the debug texts show.
// Neither ever reads outside the bytes it is given.

#include "platform/CString.h"
#include "platform/WinTypes.h"

// Decodes the instruction at code[cursor] (size bytes in all) and moves the
// cursor past it. The text is in the assembler's syntax ("mov
// eax,[ebp+4144];", "cdq;", "comis xmm0,xmm1;", "mov cl,esi;"), so a
// listing assembles again to the same instructions. A field that would run past the end gives
// "<-ERROR->" and moves the cursor 10 bytes on; an opcode that the encoder
// never writes gives "\r\n<-ERROR->\r\n" and up to 5 lines of 10 bytes from
// the instruction on, and moves the cursor 10 bytes beyond the last byte,
// which ends any listing.
CString DisassembleInstruction(const BYTE* code, DWORD size, DWORD& cursor);

// One line per instruction, "%-30s\t//%s\r\n" with the text and the bytes as
// " %02x", at most maxLines lines; instructions that start before
// startOffset are decoded (to keep the boundaries right) but not listed and
// not counted. Bytes left over give a last line "// there are %d more
// machine codes\r\n".
CString FormatMachineCodeListing(const BYTE* code, DWORD size, int startOffset, int maxLines);
