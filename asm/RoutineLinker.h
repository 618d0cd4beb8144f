#pragma once

// Linking a routine appends the stage code of many code objects to one
// buffer through R2L_Compile (destination, position), which carries no
// capacity. While a routine is linked, a CRoutineLinkScope names that
// buffer and its capacity, and every append goes through AppendRoutineCode,
// which writes only what fits. A piece that does not fit is not written,
// the position stays, and the scope remembers the overflow, so a routine
// that did not fit is never taken for complete.

#include "platform/WinTypes.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class CAsmCode;
class CString;

class CRoutineLinkScope {
public:
    CRoutineLinkScope(BYTE* buffer, int capacity);
    ~CRoutineLinkScope();
    CRoutineLinkScope(const CRoutineLinkScope&) = delete;
    CRoutineLinkScope& operator=(const CRoutineLinkScope&) = delete;

    bool Overflowed() const { return m_overflow; }

    // Bytes of the routine and the component they are of (CodeOwners.h).
    struct Piece {
        int begin, end;
        std::string owner;
    };
    const std::vector<Piece>& GetPieces() const { return m_pieces; }

private:
    friend bool AppendRoutineCode(BYTE* destination, int& position, const BYTE* code, DWORD size);
    friend void NoteRoutinePiece(const BYTE* destination, int begin, int end, const std::string& owner);
    friend bool AppendJoinedStageCode(const CAsmCode& code, int n, BYTE* destination, int& position);
    // The innermost scope open on this thread whose buffer destination is.
    static CRoutineLinkScope* Of(const BYTE* destination);
    BYTE* m_buffer;
    int m_capacity;
    bool m_overflow = false;
    // Where the last joined piece ended, when xmm0 then held the value it
    // stored at [ebp+m_xmm0Slot]; -1 otherwise.
    int m_xmm0End = -1;
    DWORD m_xmm0Slot = 0;
    CRoutineLinkScope* m_outer;
    std::vector<Piece> m_pieces;
};

// Appends size bytes at destination + position and advances position, when
// destination is the buffer of a scope open on this thread (the innermost
// one whose buffer it is) and the bytes fit. Otherwise nothing is written
// and false is answered (marking the overflow of that scope, or of the
// innermost one when destination is no scope's).
bool AppendRoutineCode(BYTE* destination, int& position, const BYTE* code, DWORD size);
// The same for stage buffer n of a code object.
bool AppendStageCode(const CAsmCode& code, int n, BYTE* destination, int& position);
// AppendStageCode for a component's own code. Where the piece follows the
// joined piece before it directly and its first instruction loads xmm0
// from the slot that piece stored xmm0 in last (StageSeam.h), the load
// would read back what xmm0 holds: a no-op of the same length stands in its
// place, so the routine's length and the bytes of everything else stay.
bool AppendJoinedStageCode(const CAsmCode& code, int n, BYTE* destination, int& position);

// A variable of a shared code object and the data offset it takes in one copy.
struct StageBinding {
    const CString& name;
    DWORD dataOffset;
};
// Appends stage buffer n of a shared code object (a link snippet) and binds
// the named variables in the appended bytes only: code stays as it is, so
// one object serves every link without a copy of its own. Names the code
// does not declare are skipped, as CAsmCode::BindVariable skips them.
bool AppendBoundStageCode(const CAsmCode& code, int n, std::initializer_list<StageBinding> bindings, BYTE* destination,
                          int& position);

// A routine in executable memory that it owns, linked by appending stage
// code: reallocated to the code size limit, written through a link scope,
// then shrunk to its length. A routine that did not fit, or whose linking
// threw, is left as a single "ret" and marked empty, so it is never taken
// for complete; an empty routine is not run at all.
class CLinkedRoutine {
public:
    enum Result { kLinked, kTooLarge, kNoMemory };

    CLinkedRoutine() = default;
    ~CLinkedRoutine();
    CLinkedRoutine(const CLinkedRoutine&) = delete;
    CLinkedRoutine& operator=(const CLinkedRoutine&) = delete;

    // append writes the whole routine at buffer + position (snippets
    // included) and answers whether it added code of its own; without any
    // the routine is empty. Exceptions pass through, the routine empty.
    Result Link(DWORD limit, const std::function<bool(BYTE* buffer, int& position)>& append);
    void Free();

    const BYTE* GetCode() const { return m_code; }
    // The buffer's capacity: after a link, the routine's length.
    DWORD GetCapacity() const { return m_capacity; }
    bool IsEmpty() const { return m_empty; }
    bool IsLinked() const { return m_linked; }
    // Linked, with code of its own: safe to call.
    bool IsRunnable() const { return m_linked && !m_empty && m_code; }

private:
    BYTE* m_code = nullptr;
    DWORD m_capacity = 0;
    bool m_empty = true;
    bool m_linked = false;
};
