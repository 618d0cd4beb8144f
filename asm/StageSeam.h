#pragma once

// Where the code of one stage meets the code next to it in a routine.
// Every template loads its first input into xmm0 and stores its output
// from xmm0, so where a component's code follows the code whose output it
// reads first, the load reads back what xmm0 still holds. The seam of a
// stage says whether its code begins with such a load and whether it ends
// with xmm0 holding a value it stored; the linker (AppendJoinedStageCode,
// RoutineLinker.h) puts a no-op in place of a load that would read back
// what xmm0 already holds. Found from the bytes once, when the code is
// assembled or read (a clone copies it); code whose branches cannot all be
// followed has no seam.

#include "platform/WinTypes.h"

struct StageSeam {
    // 7 when the first instruction is "movaps xmm0,[ebp+disp32]" and no
    // branch of the stage goes back to it; else 0.
    BYTE leadingLoad = 0;
    // The offset of a "movaps [ebp+disp32],xmm0" after which the code runs
    // straight to its end (no branch lands after it) without writing xmm0;
    // -1 when there is none. The stores to the data block after it are
    // listed: none of them may write the same slot.
    int xmm0Store = -1;
    static constexpr int kMaxTailStores = 4;
    int tailStores[kMaxTailStores] = {};
    int tailStoreCount = 0;
};

StageSeam FindStageSeam(const BYTE* code, DWORD size);
