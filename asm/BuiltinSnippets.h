#pragma once

// The built-in snippets: fixed assembly texts by number, compiled through
// the template cache with the text as the key, their code in stage buffer
// 1. 0 and 1 are the prologue and epilogue of every routine, 2 the start of
// a poly voice routine, 3 the probe of the editor's probe display; 10 to 18
// load, 20 to 28 merge and 30 to 32 store the value of a stream link,
// converting between float, double and boolean streams.

#include "asm/AsmCode.h"
#include "platform/WinTypes.h"

#include <memory>

// The stream value kinds that number the link snippets.
enum StreamValueKind {
    StreamValueFloat = 0,
    StreamValueDouble = 1,
    StreamValueBoolean = 2,
};

// Numbers of the link snippets for a source and target kind.
constexpr int LinkLoadCodeNumber(int source, int target)
{
    return 10 + 3 * source + target;
}
constexpr int LinkMergeCodeNumber(int source, int target)
{
    return 20 + 3 * source + target;
}
constexpr int LinkStoreCodeNumber(int target)
{
    return 30 + target;
}

// The text of snippet id, or null for an id without one.
const char* GetBuiltinSnippetText(int id);

// The cached object of the snippet (owned by the cache), or null.
const CAsmCode* GetBuiltinSnippet(int id);
// A clone of it, owned by the caller, or null.
std::unique_ptr<CAsmCode> CloneBuiltinSnippet(int id);
// Copies stage buffer n of the snippet; 0 bytes for an id without one.
DWORD CopyBuiltinSnippet(int id, BYTE* destination, int n);

// The code of one stream link between two stream value kinds, owned by the
// caller, with "io" bound to the value's data offset and, when the kinds
// differ, "tmp" to a 32-byte scratch area. A load leaves the value in xmm0 (doubles: xmm0 and xmm1,
// booleans: a mask in xmm0), a merge adds (booleans: ORs) it to what is
// there, a store writes it to the destination. Throws CTextException for a
// missing conversion or for differing kinds with a negative scratch offset.
std::unique_ptr<CAsmCode> GetLinkLoadCode(int sourceKind, int destinationKind, int sourceOffset, int scratchOffset);
std::unique_ptr<CAsmCode> GetLinkMergeCode(int sourceKind, int destinationKind, int sourceOffset, int scratchOffset);
std::unique_ptr<CAsmCode> GetLinkStoreCode(int destinationKind, int destinationOffset);
