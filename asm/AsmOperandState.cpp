/*
 * Turns the text of matched operands into numbers and restarts the address part of a memory
 * operand. The number readers report no errors and check no range: they rely on text that a
 * grammar rule has already accepted, and choose between hexadecimal and decimal by its second
 * character.
 */
#include "asm/AsmOperandState.h"

namespace {

bool IsHexText(std::string_view text)
{
    // The size test keeps text[1] in bounds.
    return text.size() > 2 && text[1] == 'x';
}

// Digits after "0x"; stops at the first other character. Wraps modulo 2^64,
// which the literal rules never reach.
ULONGLONG ReadHexDigits(std::string_view digits)
{
    ULONGLONG value = 0;
    for (char c : digits) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = value * 16 + static_cast<ULONGLONG>(digit);
    }
    return value;
}

// Optional sign, then digits; stops at the first other character.
LONGLONG ReadDecimal(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    ULONGLONG magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        magnitude = magnitude * 10 + static_cast<ULONGLONG>(c - '0');
    }
    // Unsigned arithmetic keeps -9223372036854775808 exact.
    return static_cast<LONGLONG>(negative ? 0 - magnitude : magnitude);
}

} // namespace

void AsmMemoryOperand::BeginAddress()
{
    // The name is moved out first because the assignment below resets every field, and in a
    // statement the variable stands before its bracket.
    std::string name = std::move(variable);
    *this = AsmMemoryOperand();
    variable = std::move(name);
}

LONGLONG ReadImmediate(std::string_view text)
{
    if (text == "true")
        return -1;
    if (text == "false")
        return 0;
    if (IsHexText(text))
        return static_cast<LONGLONG>(ReadHexDigits(text.substr(2)));
    return ReadDecimal(text);
}

LONG ReadDisplacement(std::string_view text)
{
    // The digits fill a DWORD whose bits are then taken as signed: "0xfffffffc" gives -4.
    if (IsHexText(text))
        return static_cast<LONG>(static_cast<DWORD>(ReadHexDigits(text.substr(2))));
    return static_cast<LONG>(ReadDecimal(text));
}
