#pragma once

// Texts to and from hexadecimal and binary-digit texts. Each pulls its input
// with the caller's id at every pull and computes from scratch; a trigger is
// passed on once per wave.

#include "model/Inst.h"

// The hexadecimal reading of a text: leading white space, an optional sign
// and "0x", then hexadecimal digits up to the first other character,
// wrapping at 32 bits. False when nothing scans.
bool ReadHexNumber(const char* text, int& value);

class CInstHexConverter : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short index) override;

protected:
    CString PullText(int id);

private:
    int m_lastTriggerId = -1;
};

// Two upper-case digits per byte: AB gives 4142.
class CInstStringToHex : public CInstHexConverter {
public:
    using CInstHexConverter::CInstHexConverter;
    CString GetName() override { return "String To Hex"; }
    CString GetDescription() override { return "Every byte of the text as two hexadecimal digits"; }
    CString R2L_GetString(int id, short index) override;
};

// One byte per pair of digits; an odd last digit is ignored and a pair that
// does not scan repeats the byte before it (0 for the first).
class CInstHexToString : public CInstHexConverter {
public:
    using CInstHexConverter::CInstHexConverter;
    CString GetName() override { return "Hex To String"; }
    CString GetDescription() override { return "The bytes that pairs of hexadecimal digits give"; }
    CString R2L_GetString(int id, short index) override;
};

class CInstHexToInt : public CInstHexConverter {
public:
    using CInstHexConverter::CInstHexConverter;
    CString GetName() override { return "Hex To Int"; }
    CString GetDescription() override { return "The integer a hexadecimal text gives"; }
    int R2L_GetInt(int id, short index) override;
};

// Eight binary digits per pair of hexadecimal digits; a pair that does not
// scan gives eight zeros.
class CInstHexToBinary : public CInstHexConverter {
public:
    using CInstHexConverter::CInstHexConverter;
    CString GetName() override { return "Hex To Binary"; }
    CString GetDescription() override { return "Hexadecimal digits as binary digits"; }
    CString R2L_GetString(int id, short index) override;
};

// Groups of eight digits from the right, each two hexadecimal digits (the
// leftmost group may be shorter): 111111111 gives 01FF.
class CInstStringBinaryToHex : public CInstHexConverter {
public:
    using CInstHexConverter::CInstHexConverter;
    CString GetName() override { return "Binary To Hex"; }
    CString GetDescription() override { return "Binary digits as hexadecimal digits"; }
    CString R2L_GetString(int id, short index) override;
};
