/*
 * Converts between plain text, hexadecimal text, binary digits and integers, one small component
 * per direction. The components share a base that pulls the input text and passes triggers on; the
 * results are computed in the pull methods and nothing is cached. AppendHex does the writing of
 * digits, ReadHexNumber the reading, and ForEachPair cuts a text into pairs and hands each one to
 * ReadHexNumber and then to the caller's function.
 */
#include "components/data/conversions/InstHexConversions.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/RunTimeId.h"
#include "platform/HexDigit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

const char kUpperDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& text, uint32_t value, int minimumDigits)
{
    char digits[8];
    int count = 0;
    // Digits come out lowest first and are appended in reverse; eight places hold any 32-bit
    // value. The loop runs at least once, so 0 gives a digit, and 10 with a minimum of 2 gives 0A.
    do {
        digits[count++] = kUpperDigits[value & 15];
        value >>= 4;
    } while (value != 0);
    for (int k = count; k < minimumDigits; ++k)
        text += '0';
    while (count > 0)
        text += digits[--count];
}

// The pairs of a hexadecimal text, each read on its own.
template <class OnPair>
void ForEachPair(const CString& text, OnPair onPair)
{
    for (int k = 0; k + 1 < text.GetLength(); k += 2) {
        const char pair[3] = {text.GetString()[k], text.GetString()[k + 1], '\0'};
        int value = 0;
        // A pair passes through the full reading with its white space and sign, so " A" gives 10
        // and "-1" gives 255 after the mask. If nothing scans, value stays 0.
        const bool scanned = ReadHexNumber(pair, value);
        onPair(scanned, static_cast<unsigned char>(value & 0xFF));
    }
}

} // namespace

bool ReadHexNumber(const char* text, int& value)
{
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    bool scanned = false;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        scanned = true; // the 0 alone reads as zero
        p += 2;
    }
    uint32_t number = 0;
    for (; HexDigitValue(*p) >= 0; ++p) {
        // Unsigned arithmetic makes the wrap well defined: of 123456789 the last eight digits
        // remain, 23456789.
        number = number * 16u + static_cast<uint32_t>(HexDigitValue(*p));
        scanned = true;
    }
    if (!scanned)
        return false;
    // The negation is done unsigned as well, so "-1" becomes FFFFFFFF and reads as -1. On failure
    // value is left untouched.
    value = static_cast<int>(negative ? 0u - number : number);
    return true;
}

CString CInstHexConverter::PullText(int id)
{
    CConnectorIn* input = GetInput(0);
    return input ? input->GetString(id) : CString();
}

void CInstHexConverter::L2R_TriggerId(int id, short /*index*/)
{
    // Several triggers with one id reach the output once; m_lastTriggerId holds the id to compare
    // with.
    if (!UpdateIfChanged(id, m_lastTriggerId))
        return;
    if (CConnectorOut* output = GetOutput(0))
        output->Trigger(id);
}

CString CInstStringToHex::R2L_GetString(int id, short /*index*/)
{
    const CString text = PullText(id);
    std::string hex;
    hex.reserve(static_cast<size_t>(text.GetLength()) * 2);
    // Without the cast to unsigned char a byte such as E9 could widen as a negative number and
    // print as FFFFFFE9.
    for (int k = 0; k < text.GetLength(); ++k)
        AppendHex(hex, static_cast<unsigned char>(text.GetString()[k]), 2);
    return CString(std::move(hex));
}

CString CInstHexToString::R2L_GetString(int id, short /*index*/)
{
    std::string bytes;
    unsigned char previous = 0;
    ForEachPair(PullText(id), [&](bool scanned, unsigned char byte) {
        // previous outlives the single pair: 41zz42 gives the bytes 41, 41 and 42.
        previous = scanned ? byte : previous;
        bytes += static_cast<char>(previous);
    });
    return CString(std::move(bytes));
}

int CInstHexToInt::R2L_GetInt(int id, short /*index*/)
{
    int value = 0;
    return ReadHexNumber(PullText(id).GetString(), value) ? value : 0;
}

CString CInstHexToBinary::R2L_GetString(int id, short /*index*/)
{
    std::string binary;
    ForEachPair(PullText(id), [&](bool scanned, unsigned char byte) {
        // The highest bit is written first, so A5 gives 10100101.
        for (int bit = 7; bit >= 0; --bit)
            binary += scanned && ((byte >> bit) & 1) ? '1' : '0';
    });
    return CString(std::move(binary));
}

CString CInstStringBinaryToHex::R2L_GetString(int id, short /*index*/)
{
    const CString text = PullText(id);
    // Groups are read from the right and written from the left.
    std::vector<std::string> groups;
    // For 111111111 the first round takes the last eight digits and gives FF, the second the
    // single digit left and gives 01.
    for (int end = text.GetLength(); end > 0; end -= 8) {
        const int start = end > 8 ? end - 8 : 0;
        uint32_t value = 0;
        for (int k = start; k < end; ++k) {
            const char c = text.GetString()[k];
            // A character that is not a digit counts as 0 but keeps its place, so the weights of
            // the others do not shift.
            const uint32_t digit = c >= '0' && c <= '9' ? static_cast<uint32_t>(c - '0') : 0;
            value += digit << (end - 1 - k);
        }
        groups.emplace_back();
        AppendHex(groups.back(), value, 2);
    }
    std::string result;
    for (auto group = groups.rbegin(); group != groups.rend(); ++group)
        result += *group;
    return CString(std::move(result));
}

REGISTER_COMPONENT_CLASS(CInstStringToHex, CreateComponentOf<CInstStringToHex>);
REGISTER_COMPONENT_CLASS(CInstHexToString, CreateComponentOf<CInstHexToString>);
REGISTER_COMPONENT_CLASS(CInstHexToInt, CreateComponentOf<CInstHexToInt>);
REGISTER_COMPONENT_CLASS(CInstHexToBinary, CreateComponentOf<CInstHexToBinary>);
REGISTER_COMPONENT_CLASS(CInstStringBinaryToHex, CreateComponentOf<CInstStringBinaryToHex>);
