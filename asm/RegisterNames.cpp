/*
 * Turns register numbers into names through a table or a format, and names into numbers by testing
 * single characters.
 */
#include "asm/RegisterNames.h"

#include <cstring>

namespace {

constexpr const char* kNames[3][8] = {
    {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"},
    {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi"},
    {"rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi"},
};

} // namespace

CString GetRegisterName(int number, int kind)
{
    // Together with the kind test below, this keeps both indexes inside kNames.
    if (number < 0 || number > 7)
        return CString();
    CString name;
    if (kind >= RegisterKind8 && kind <= RegisterKind64)
        name = kNames[kind][number];
    else if (kind == RegisterKindSse)
        name.Format("xmm%d", number);
    else if (kind == RegisterKindX87)
        name.Format("st(%d)", number);
    return name;
}

int GetRegisterNumber(const char* name)
{
    const size_t length = std::strlen(name);
    // Positions past the end read as a null character, so a short name is never indexed beyond its
    // length.
    const auto at = [&](size_t i) { return i < length ? name[i] : '\0'; };
    // The digit is the fourth character: "xmm5" gives '5' - '0' = 5.
    if (at(0) == 'x')
        return length > 3 ? at(3) - '0' : 0;
    switch (at(1)) {
    case 'b': return at(2) == 'x' ? 3 : 5; // ebx, ebp
    case 'c': return 1;
    case 'd': return at(2) == 'x' ? 2 : 7; // edx, edi
    case 's': return at(2) == 'i' ? 6 : 4; // esi, esp
    case 'l': return at(0) == 'c' ? 1 : 0; // cl, al
    default: return 0;
    }
}
