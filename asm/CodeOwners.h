#pragma once

// Which component's code lies where in the linked routines, so that a
// fault in generated code names the component whose code faulted. While a
// routine is linked, each component notes the bytes it appended
// (NoteRoutinePiece); the routine, once linked, keeps its pieces here until
// it is freed or linked again. Thread-safe: routines are linked and freed
// on the engine's threads, a fault is looked up on the thread that ran it.

#include "asm/RoutineLinker.h"
#include "platform/WinTypes.h"

#include <string>
#include <vector>

// Bytes [begin, end) of the routine being linked into destination are the
// owner's. Outside a link scope of destination nothing is noted.
void NoteRoutinePiece(const BYTE* destination, int begin, int end, const std::string& owner);

// The owner of the linked code at address; empty when no piece holds it.
std::string FindGeneratedCodeOwner(DWORD address);

// For CLinkedRoutine: the pieces of the scope just closed become those of
// the routine at code (size bytes); Forget drops a routine's pieces.
void KeepRoutinePieces(std::vector<CRoutineLinkScope::Piece> pieces, const BYTE* code, DWORD size);
void ForgetRoutinePieces(const BYTE* code);
