#pragma once

// Register reuse between the statements of a translation, for the code the
// DSP code component compiles. The translation frees every SSE register at
// the end of each statement, so a value that one statement stored is
// loaded again by the next statement that reads it: in a recursion such as
// "y = ...; y1 = y; out = y;" the value goes through memory twice a sample.
// What a statement computes is fixed by its text; which register holds a
// value between two instructions is not. This rewrite of the assembly
// text renumbers the registers of each run of instructions in which values
// live (no labels or jumps inside) so that a value already stored or
// loaded stays in its register, and then reads that register instead of
// the memory it equals: a load of a value a register holds becomes a
// register move or goes, a memory operand becomes the register. Every
// store stays, and every instruction that stays computes the same bits
// from the same bits, so the results and the memory the code leaves are
// those of the text as written.
//
// What a register is known to hold is dropped wherever the memory behind
// it may change (any store to the variable or, for inputs, outputs and
// arrays, which may share memory, to any of them; a store through a
// register address), wherever the register is written, and at every label
// (a jump may arrive with other contents), stage directive and instruction
// the rewrite does not know. A text in which a register value would reach
// the start of the code or cross a stage directive comes back unchanged.

#include "platform/CString.h"

// The assembly text with the reuse applied; the same text when there is
// nothing to reuse. Labels, comments, declarations and directives stay.
CString ReuseHeldRegisters(const CString& assembly);
