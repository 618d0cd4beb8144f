/*
 * Concatenates the machine code of stages into one executable buffer and patches the copied bytes
 * on the way. Link opens a scope on the buffer and runs the caller's append callback; the append
 * functions find that scope again from the destination pointer, and AppendRoutineCode does the
 * bounds check for all of them. Overflow is kept in the scope, so a callback that ignores a false
 * answer still ends in kTooLarge. The scopes form a per-thread chain, so appends must run on the
 * thread that opened the scope.
 */
#include "asm/RoutineLinker.h"

#include "asm/AsmCode.h"
#include "asm/CodeOwners.h"
#include "asm/StageSeam.h"
#include "asm/Var.h"
#include "platform/ExecutableMemory.h"

#include <cstring>
#include <utility>

namespace {
thread_local CRoutineLinkScope* t_scope = nullptr;
} // namespace

CRoutineLinkScope::CRoutineLinkScope(BYTE* buffer, int capacity)
    : m_buffer(buffer), m_capacity(capacity), m_outer(t_scope)
{
    t_scope = this;
}

CRoutineLinkScope::~CRoutineLinkScope()
{
    t_scope = m_outer;
}

// Walking outward lets an append to an outer buffer succeed while a nested link is open.
CRoutineLinkScope* CRoutineLinkScope::Of(const BYTE* destination)
{
    CRoutineLinkScope* scope = t_scope;
    while (scope && destination != scope->m_buffer)
        scope = scope->m_outer;
    return scope;
}

bool AppendRoutineCode(BYTE* destination, int& position, const BYTE* code, DWORD size)
{
    CRoutineLinkScope* scope = CRoutineLinkScope::Of(destination);
    if (!scope || position < 0) {
        if (CRoutineLinkScope* marked = scope ? scope : t_scope)
            marked->m_overflow = true;
        return false;
    }
    if (size == 0)
        return true;
    // The sum is taken in 64 bits, since position plus a large size could wrap and pass the check.
    if (static_cast<long long>(position) + size > scope->m_capacity) {
        scope->m_overflow = true;
        return false;
    }
    std::memcpy(destination + position, code, size);
    position += static_cast<int>(size);
    return true;
}

void NoteRoutinePiece(const BYTE* destination, int begin, int end, const std::string& owner)
{
    CRoutineLinkScope* scope = CRoutineLinkScope::Of(destination);
    if (!scope || begin < 0 || end <= begin)
        return;
    // A component appends its stages one after another: a piece that goes
    // on where the same owner's last one ended extends it.
    if (!scope->m_pieces.empty() && scope->m_pieces.back().end == begin && scope->m_pieces.back().owner == owner)
        scope->m_pieces.back().end = end;
    else
        scope->m_pieces.push_back({begin, end, owner});
}

bool AppendStageCode(const CAsmCode& code, int n, BYTE* destination, int& position)
{
    return AppendRoutineCode(destination, position, code.GetStageCode(n), code.GetStageSize(n));
}

bool AppendJoinedStageCode(const CAsmCode& code, int n, BYTE* destination, int& position)
{
    const int begin = position;
    if (!AppendStageCode(code, n, destination, position))
        return false;
    CRoutineLinkScope* scope = CRoutineLinkScope::Of(destination);
    // An empty stage returns before m_xmm0End is touched, so the pieces on either side of it still
    // count as adjacent.
    if (!scope || position == begin)
        return true;
    const DWORD size = static_cast<DWORD>(position - begin);
    const StageSeam& seam = code.GetStageSeam(n);
    // The displacement follows two opcode bytes and the ModR/M byte, hence the 3.
    const auto slotAt = [&](int offset) {
        DWORD slot;
        std::memcpy(&slot, destination + begin + offset + 3, sizeof slot);
        return slot;
    };
    if (scope->m_xmm0End == begin && seam.leadingLoad && size >= seam.leadingLoad && slotAt(0) == scope->m_xmm0Slot) {
        static constexpr BYTE kNop7[7] = {0x0F, 0x1F, 0x80, 0x00, 0x00, 0x00, 0x00};
        std::memcpy(destination + begin, kNop7, sizeof kNop7);
    }
    // Cleared before the early returns, so a piece that does not end with xmm0 equal to its slot
    // leaves no stale match.
    scope->m_xmm0End = -1;
    if (seam.xmm0Store < 0 || static_cast<DWORD>(seam.xmm0Store) + 7 > size)
        return true;
    const DWORD slot = slotAt(seam.xmm0Store);
    // A later store to the same slot replaces the value in memory, so xmm0 can no longer stand for
    // it.
    for (int t = 0; t < seam.tailStoreCount; ++t)
        if (slotAt(seam.tailStores[t]) == slot)
            return true;
    scope->m_xmm0End = position;
    scope->m_xmm0Slot = slot;
    return true;
}

bool AppendBoundStageCode(const CAsmCode& code, int n, std::initializer_list<StageBinding> bindings, BYTE* destination,
                          int& position)
{
    const int start = position;
    if (!AppendStageCode(code, n, destination, position))
        return false;
    const DWORD size = code.GetStageSize(n);
    // A link snippet is appended for each of the four stages, most of which
    // it has no code for: nothing there to bind.
    if (size == 0)
        return true;
    for (const StageBinding& binding : bindings) {
        const CVar* variable = code.FindVariable(binding.name);
        if (!variable)
            continue;
        for (const VarReference& ref : variable->GetReferences()) {
            // The offset is compared first, so the unsigned subtraction cannot wrap; all four
            // bytes must lie in the stage.
            if (ref.stage != n || ref.offset > size || size - ref.offset < 4)
                continue;
            // Unsigned wraparound makes negative addends work: 4096 with addend -4 gives 4092.
            const DWORD value = binding.dataOffset + static_cast<DWORD>(ref.addend);
            std::memcpy(destination + start + ref.offset, &value, sizeof value);
        }
    }
    return true;
}

CLinkedRoutine::~CLinkedRoutine()
{
    Free();
}

void CLinkedRoutine::Free()
{
    ForgetRoutinePieces(m_code);
    FreeExecutableBuffer(m_code, m_capacity);
    m_empty = true;
    m_linked = false;
}

CLinkedRoutine::Result CLinkedRoutine::Link(DWORD limit, const std::function<bool(BYTE* buffer, int& position)>& append)
{
    // Set first, so a failed or throwing link leaves IsRunnable false even when an earlier link
    // succeeded.
    m_empty = true;
    ForgetRoutinePieces(m_code);
    if (!AllocateExecutableBuffer(m_code, m_capacity, limit) || !m_code)
        return kNoMemory;
    m_code[0] = 0xC3;
    int position = 0;
    bool added = false;
    bool fits = false;
    std::vector<CRoutineLinkScope::Piece> pieces;
    try {
        // The scope ends with the try block, so the overflow flag and the pieces are taken out
        // before that.
        CRoutineLinkScope scope(m_code, static_cast<int>(m_capacity));
        added = append(m_code, position);
        fits = !scope.Overflowed();
        if (fits)
            pieces = scope.GetPieces();
    } catch (...) {
        m_code[0] = 0xC3;
        throw;
    }
    m_linked = true;
    if (!fits) {
        // What was linked is incomplete: the routine only returns.
        m_code[0] = 0xC3;
        return kTooLarge;
    }
    AllocateExecutableBuffer(m_code, m_capacity, static_cast<DWORD>(position));
    m_empty = !added;
    // Runs after the shrink, so the pieces go with the final pointer and capacity.
    KeepRoutinePieces(std::move(pieces), m_code, m_capacity);
    return kLinked;
}
