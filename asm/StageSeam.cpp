#include "asm/StageSeam.h"

#include "asm/Disassembler.h"

#include <cstring>
#include <vector>

namespace {

constexpr BYTE kMovapsLoad = 0x28;
constexpr BYTE kMovapsStore = 0x29;
constexpr BYTE kModEbpDisp32 = 0x85; // mod 10, rm 101: [ebp+disp32]; reg in bits 3-5

struct Instruction {
    DWORD offset, length;
};

// The 32-bit relative target of a branch at code[i] (length bytes), or
// false when the instruction is no branch. unknown is set for a branch
// whose target cannot be read from its bytes (an indirect jump or call, a
// return, a jump to an absolute address).
bool BranchTarget(const BYTE* code, const Instruction& i, long long& target, bool& unknown)
{
    const BYTE* p = code + i.offset;
    const long long next = static_cast<long long>(i.offset) + i.length;
    auto rel32 = [&](DWORD at) {
        int value;
        std::memcpy(&value, p + at, 4);
        return next + value;
    };
    if ((p[0] == 0xE9 || p[0] == 0xE8) && i.length == 5) { // jmp, call rel32
        target = rel32(1);
        return true;
    }
    if (p[0] == 0x0F && (p[1] & 0xF0) == 0x80 && i.length == 6) { // jcc rel32
        target = rel32(2);
        return true;
    }
    if ((p[0] == 0xEB || (p[0] & 0xF0) == 0x70 || (p[0] >= 0xE0 && p[0] <= 0xE3)) && i.length == 2) {
        target = next + static_cast<signed char>(p[1]);
        return true;
    }
    const bool indirect = p[0] == 0xFF && i.length >= 2 && ((p[1] >> 3) & 7) >= 2 && ((p[1] >> 3) & 7) <= 5;
    if (indirect || p[0] == 0xC3 || p[0] == 0xC2 || p[0] == 0xE9 || p[0] == 0xE8 || p[0] == 0xEA || p[0] == 0x9A) {
        unknown = true;
        return true;
    }
    return false;
}

// A packed-single move or arithmetic with a register or [ebp+disp32]
// operand, no prefix: "movaps", "andps", "andnps", "orps", "xorps",
// "addps", "mulps", "subps", "minps", "divps", "maxps".
bool IsPlainPackedSingle(const BYTE* p, DWORD length)
{
    if (p[0] != 0x0F)
        return false;
    const BYTE op = p[1];
    const bool known = op == kMovapsLoad || op == kMovapsStore || (op >= 0x54 && op <= 0x59) || op == 0x5C || op == 0x5D
                       || op == 0x5E || op == 0x5F;
    const BYTE mod = static_cast<BYTE>(p[2] >> 6);
    const BYTE rm = static_cast<BYTE>(p[2] & 7);
    return known && ((mod == 3 && length == 3) || (mod == 2 && rm == 5 && length == 7));
}

} // namespace

StageSeam FindStageSeam(const BYTE* code, DWORD size)
{
    StageSeam seam;
    if (!code || size == 0)
        return seam;
    std::vector<Instruction> instructions;
    std::vector<long long> targets;
    for (DWORD cursor = 0; cursor < size;) {
        const DWORD start = cursor;
        const CString text = DisassembleInstruction(code, size, cursor);
        if (cursor <= start || cursor > size || text.Find("<-ERROR->") >= 0)
            return seam;
        const Instruction instruction{start, cursor - start};
        long long target = 0;
        bool unknown = false;
        if (BranchTarget(code, instruction, target, unknown)) {
            if (unknown)
                return seam;
            targets.push_back(target);
        }
        instructions.push_back(instruction);
    }
    const auto landsAfter = [&](long long offset) {
        for (long long target : targets)
            if (target > offset)
                return true;
        return false;
    };
    const auto landsAt = [&](long long offset) {
        for (long long target : targets)
            if (target == offset)
                return true;
        return false;
    };
    const BYTE* first = code;
    if (instructions.front().length == 7 && first[0] == 0x0F && first[1] == kMovapsLoad && first[2] == kModEbpDisp32
        && !landsAt(0))
        seam.leadingLoad = 7;
    // From the end back to the last store of xmm0: only plain packed moves
    // and arithmetic that leave xmm0 alone.
    int tailStores = 0;
    int tail[StageSeam::kMaxTailStores] = {};
    for (auto i = instructions.rbegin(); i != instructions.rend(); ++i) {
        const BYTE* p = code + i->offset;
        if (!IsPlainPackedSingle(p, i->length))
            return seam;
        const BYTE reg = static_cast<BYTE>((p[2] >> 3) & 7);
        const bool toMemory = p[1] == kMovapsStore && (p[2] >> 6) == 2;
        if (toMemory && reg == 0) {
            if (landsAfter(i->offset))
                return seam;
            seam.xmm0Store = static_cast<int>(i->offset);
            seam.tailStoreCount = tailStores;
            std::memcpy(seam.tailStores, tail, sizeof tail);
            return seam;
        }
        if (toMemory) {
            if (tailStores == StageSeam::kMaxTailStores)
                return seam;
            tail[tailStores++] = static_cast<int>(i->offset);
            continue;
        }
        // The register the instruction writes: reg for loads and
        // arithmetic, rm for a register-to-register store form.
        const BYTE written = p[1] == kMovapsStore ? static_cast<BYTE>(p[2] & 7) : reg;
        if (written == 0)
            return seam;
    }
    return seam;
}
