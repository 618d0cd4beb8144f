/*
 * Computes text results on demand: a pull on an output reads the inputs through PullText and the
 * integer and boolean pulls, and the methods here keep nothing between pulls. Triggers carry no
 * data; they only tell the outputs' receivers that a new value can be pulled. Components with a
 * single output share the handler of CInstStringOperator, while the split has its own because it
 * fires two. LowerCp1252 serves the searches that ignore case, here and in the string arrays.
 */
#include "components/data/strings/InstStringComponents.h"

#include "model/ComponentFactory.h"

#include <algorithm>
#include <string>

namespace {

CString PullText(CInst& component, int input, int id)
{
    return StringElement::Pull(component, input, id);
}

char LowerByte(char ch)
{
    // Where char is signed, bytes from 0x80 up are negative and would miss the range tests below.
    const auto byte = static_cast<unsigned char>(ch);
    // Capitals in both ranges lie 0x20 below their small letters: 0xC4 becomes 0xE4. 0xD7 is the
    // multiplication sign, which would otherwise turn into the division sign 0xF7.
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
        return static_cast<char>(byte + 0x20);
    switch (byte) {
    case 0x8A: // S caron
    case 0x8C: // OE
    case 0x8E: // Z caron
        // These pairs lie 0x10 apart: 0x8A becomes 0x9A.
        return static_cast<char>(byte + 0x10);
    case 0x9F: // Y diaeresis
        return static_cast<char>(0xFF);
    default: return ch;
    }
}

} // namespace

CString LowerCp1252(const CString& text)
{
    // The length is passed explicitly, so zero bytes inside the text survive. One byte stays one
    // byte, so a position in the lowered text also holds in the original.
    std::string lower(text.GetString(), static_cast<std::size_t>(text.GetLength()));
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerByte);
    return CString(lower.data(), static_cast<int>(lower.size()));
}

void CInstStringOperator::L2R_TriggerId(int id, short)
{
    FireOutput(*this, 0, id);
}

int CInstStringFind::R2L_GetInt(int id, short)
{
    CString searched = PullText(*this, 1, id);
    // An empty searched text counts as not found, and the other inputs are not pulled.
    if (searched.IsEmpty())
        return -1;
    CString text = PullText(*this, 0, id);
    const bool caseSensitive = PullBooleanInput(*this, 2, id);
    const bool fromEnd = PullBooleanInput(*this, 3, id);
    if (!caseSensitive) {
        text = LowerCp1252(text);
        searched = LowerCp1252(searched);
    }
    if (!fromEnd)
        return text.Find(searched);
    // The last occurrence of the first character that starts the whole text.
    while (!text.IsEmpty()) {
        const int at = text.ReverseFind(searched[0]);
        if (at < 0)
            return -1;
        if (searched.GetLength() == 1 || text.Mid(at).Left(searched.GetLength()) == searched)
            return at;
        text = text.Left(at);
    }
    return -1;
}

CString CInstStringReplace::R2L_GetString(int id, short)
{
    const CString text = PullText(*this, 0, id);
    const int length = text.GetLength();
    const int position = PullIntInput(*this, 1, id);
    // A position outside the text returns it unchanged, without pulling the replacement.
    if (position < 0 || position >= length)
        return text;
    const CString replacement = PullText(*this, 2, id);
    // The number of bytes left behind the replacement. For "abcdef", position 2 and "XY" it is 2,
    // giving "abXYef". For "UVWXYZ" it is -2: nothing is appended, and the final cut to 6 bytes
    // gives "abUVWX".
    const int kept = length - replacement.GetLength() - position;
    CString result = text.Left(position) + replacement;
    if (kept > 0)
        result += text.Right(kept);
    return result.Left(length);
}

CString CInstStringSplit::R2L_GetString(int id, short index)
{
    const CString text = PullText(*this, 0, id);
    const int length = text.GetLength();
    const int position = PullIntInput(*this, 1, id);
    // "hello" at 2 gives "he" and "llo"; at 9 it gives "hello" and an empty text, at -1 an empty
    // text and "hello".
    if (index == 0)
        return position < 1 ? CString() : text.Left(std::min(position, length));
    const int start = std::max(position, 0);
    return start >= length ? CString() : text.Mid(start);
}

void CInstStringSplit::L2R_TriggerId(int id, short)
{
    // Both outputs pass on the incoming id; no new one is assigned as in the string array split.
    FireOutput(*this, 0, id);
    FireOutput(*this, 1, id);
}

CString CInstStringSubStr::R2L_GetString(int id, short)
{
    const CString text = PullText(*this, 0, id);
    const int start = PullIntInput(*this, 1, id);
    const int count = PullIntInput(*this, 2, id);
    if (start < 0 || start >= text.GetLength() || count < 0)
        return CString();
    // The count is limited to what remains: start 3 and count 10 on "abcdef" give "def".
    return text.Mid(start, std::min(count, text.GetLength() - start));
}

int CInstStringToAscii::R2L_GetInt(int id, short)
{
    const CString text = PullText(*this, 0, id);
    // The cast keeps bytes from 0x80 up positive: 0xE9 gives 233, not -23.
    return text.IsEmpty() ? 0 : static_cast<unsigned char>(text[0]);
}

CString CInstStringNewLine::R2L_GetString(int, short)
{
    return "\r\n";
}

REGISTER_COMPONENT_CLASS(CInstStringFind, CreateComponentOf<CInstStringFind>);
REGISTER_COMPONENT_CLASS(CInstStringReplace, CreateComponentOf<CInstStringReplace>);
REGISTER_COMPONENT_CLASS(CInstStringSplit, CreateComponentOf<CInstStringSplit>);
REGISTER_COMPONENT_CLASS(CInstStringSubStr, CreateComponentOf<CInstStringSubStr>);
REGISTER_COMPONENT_CLASS(CInstStringToAscii, CreateComponentOf<CInstStringToAscii>);
REGISTER_COMPONENT_CLASS(CInstStringNewLine, CreateComponentOf<CInstStringNewLine>);
// The get-at, queue and stack take their behaviour from the typed collection templates.
REGISTER_COMPONENT_CLASS(CInstStringGetAt, CreateComponentOf<CInstStringGetAt>);
REGISTER_COMPONENT_CLASS(CInstStringQueue, CreateComponentOf<CInstStringQueue>);
REGISTER_COMPONENT_CLASS(CInstStringStack, CreateComponentOf<CInstStringStack>);
