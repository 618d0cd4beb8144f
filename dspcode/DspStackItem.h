#pragma once

// The values the DSP code translator works with: the four value types, one
// operand of its operand stack, and one variable of the assembly text it
// writes. Every value is four lanes wide, one per SSE lane.

#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <string>
#include <string_view>

// A double value takes two SSE registers: lanes 0 and 1 in the first,
// lanes 2 and 3 in the second.
enum DspValueType {
    VT_FLOAT = 0,
    VT_DOUBLE = 1,
    VT_BOOL = 2, // masks: all 32 bits set is true, all clear false
    VT_INT = 3,
};

enum DspItemKind {
    SI_XMM = 0,   // in one SSE register, two for a double
    SI_VAR = 1,   // a declared variable, read by name
    SI_CONST = 2, // known while translating
};

// One operand. Items are plain values that own nothing: which registers are
// in use is recorded only in the translator's free table.
class CDspStackItem {
public:
    // The constant of a built-in constant name: a double.
    explicit CDspStackItem(double value);

    static CDspStackItem Register(DspValueType type, WORD first, WORD second);
    static CDspStackItem Variable(DspValueType type, const CString& name);
    static CDspStackItem Constant(DspValueType type, double value);
    // A constant given by its 64-bit pattern, so that NaN payloads (the
    // all-ones true pattern among them) never pass through a conversion.
    static CDspStackItem ConstantBits(DspValueType type, ULONGLONG bits);

    DspItemKind GetKind() const { return m_kind; }
    bool IsRegister() const { return m_kind == SI_XMM; }
    bool IsVariable() const { return m_kind == SI_VAR; }
    bool IsConstant() const { return m_kind == SI_CONST; }
    DspValueType GetType() const { return m_type; }
    void SetType(DspValueType type) { m_type = type; }

    // How an instruction names the item: "xmm" and the register, or the
    // variable followed by "[index]" for an index above 0. Index 2 of a
    // double is its second register or half. Throws CTextException for a
    // constant and for a negative variable index.
    CString GetName(int index) const;
    // The same name without a copy where the item holds it (a register
    // below xmm8, index 0 of a variable); any other is made in scratch.
    // Throws as GetName does.
    std::string_view NameView(int index, std::string& scratch) const;
    // Index 0: the first register; 2 on a double: the second. Throws
    // CTextException otherwise and on items that are not registers.
    WORD GetXmm(int index) const;

    // The constant's value; both throw the integer 42 on other kinds.
    double GetValue() const;
    void SetValue(double value);
    ULONGLONG GetBits() const;
    void SetBits(ULONGLONG bits);

    // The raw register numbers, for the free table; a single-register item
    // holds the same number in both.
    WORD FirstRegister() const;
    WORD SecondRegister() const;

private:
    CDspStackItem(DspItemKind kind, DspValueType type, const CString& name, ULONGLONG slot);

    DspItemKind m_kind;
    DspValueType m_type;
    CString m_name;   // SI_VAR only
    ULONGLONG m_slot; // SI_XMM: two 16-bit registers; SI_CONST: the double's bits
};

// The integer that the constant-value accessors throw.
constexpr int kNotAConstant = 42;

// One variable that the returned assembly text declares.
struct CDspDeclaration {
    CString name;
    CString typeText; // the keyword it is declared with
    DspValueType type = VT_FLOAT;
    bool constant = false; // declared for a constant or a mask
    CString initialiser;   // written after the name and size as it stands, usually "=..."
    int arraySize = 0;     // 0 for a scalar
};
