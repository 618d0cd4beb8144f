/*
 * Searches, cuts and joins string arrays on demand: a pull on an output reads the inputs and
 * computes the answer afresh, while a trigger only travels on to the outputs. Methods that return
 * an array fill a member and return its address, so the next pull of that output overwrites what
 * the pointer shows. The join and the separator split also remember the last trigger id and pass a
 * trigger on only when UpdateIfChanged allows it.
 */
#include "components/data/strings/InstStringArrays.h"

#include "components/data/strings/InstStringComponents.h"
#include "engine/TextUtils.h"
#include "model/ComponentFactory.h"
#include "model/RunTimeId.h"

#include <algorithm>

namespace {

// Appends the text's consecutive chunks of the length (the last may be
// shorter).
void AppendChunks(StringArray& out, const CString& text, int length)
{
    // With length 3, "abcdefg" gives "abc", "def" and "g"; an empty text adds nothing. The length
    // must be at least 1, or the loop would not advance, so callers check it first.
    for (int at = 0; at < text.GetLength(); at += length)
        out.push_back(text.Mid(at, std::min(length, text.GetLength() - at)));
}

} // namespace

int CInstStringArrayFind::R2L_GetInt(int id, short)
{
    // All four inputs are pulled before the test for a missing array, so they are read even when
    // the answer is -1.
    const StringArray* array = StringElement::PullArray(*this, 0, id);
    CString searched = StringElement::Pull(*this, 1, id);
    const bool caseSensitive = PullBooleanInput(*this, 2, id);
    const bool last = PullBooleanInput(*this, 3, id);
    if (!array)
        return -1;
    // The searched text is lowered once, the elements one by one in the loop.
    if (!caseSensitive)
        searched = LowerCp1252(searched);
    int found = -1;
    for (std::size_t k = 0; k < array->size(); ++k) {
        const CString& element = (*array)[k];
        if ((caseSensitive ? element : LowerCp1252(element)) == searched) {
            found = static_cast<int>(k);
            // When the last match is wanted the loop runs on and later matches replace earlier
            // ones: "a" in a, b, a gives 0 for the first and 2 for the last.
            if (!last)
                break;
        }
    }
    return found;
}

void CInstStringArrayFind::L2R_TriggerId(int id, short)
{
    FireOutput(*this, 0, id);
}

StringArray* CInstStringArraySplit::R2L_GetStringArray(int id, short index)
{
    // The index selects an entry of m_parts, which has two, so other values must stop here.
    if (index != 0 && index != 1)
        return nullptr;
    const StringArray* array = StringElement::PullArray(*this, 0, id);
    const int position = PullIntInput(*this, 1, id);
    if (!array)
        return nullptr;
    const auto n = static_cast<int>(array->size());
    StringArray& part = m_parts[index];
    if (index == 0) {
        // Both branches limit the position so that the parts together make up the array. Of 5
        // elements, position 2 gives 2 and 3, position 9 gives 5 and 0, and position -1 gives 0
        // and 5.
        const int count = std::clamp(position, 0, n);
        part.assign(array->begin(), array->begin() + count);
    } else {
        const int start = std::max(position, 0);
        // Without this, a position at or past the end would return the elements of an earlier
        // pull.
        part.clear();
        if (start < n)
            part.assign(array->begin() + start, array->end());
    }
    return &part;
}

void CInstStringArraySplit::L2R_TriggerId(int id, short)
{
    AssignNewId(id);
    FireOutput(*this, 0, id);
    FireOutput(*this, 1, id);
}

CString CInstStringArrayToString::R2L_GetString(int id, short)
{
    // A missing array gives an empty text.
    CString text;
    if (const StringArray* array = StringElement::PullArray(*this, 0, id))
        for (const CString& element : *array)
            text += element;
    return text;
}

void CInstStringArrayToString::L2R_TriggerId(int id, short)
{
    FireOutput(*this, 0, id);
}

CString CInstStringArrayToString2::R2L_GetString(int id, short)
{
    const StringArray* array = StringElement::PullArray(*this, 0, id);
    if (!array)
        return CString();
    CString text;
    JoinStrings(*array, text, StringElement::Pull(*this, 1, id), true);
    return text;
}

void CInstStringArrayToString2::L2R_TriggerId(int id, short)
{
    if (UpdateIfChanged(id, m_lastTriggerId))
        FireOutput(*this, 0, id);
}

StringArray* CInstStringToStringArray::R2L_GetStringArray(int id, short)
{
    // The member is emptied first, so an empty text returns an empty array, not null.
    m_result.clear();
    const CString text = StringElement::Pull(*this, 0, id);
    for (int k = 0; k < text.GetLength(); ++k)
        m_result.push_back(text.Mid(k, 1));
    return &m_result;
}

void CInstStringToStringArray::L2R_TriggerId(int id, short)
{
    FireOutput(*this, 0, id);
}

StringArray* CInstStringToStringArray2::R2L_GetStringArray(int id, short)
{
    m_result.clear();
    const CString text = StringElement::Pull(*this, 0, id);
    const CString separator = StringElement::Pull(*this, 1, id);
    const int length = PullIntInput(*this, 2, id);
    // With separator "," and length 2, "abc,de" is first split into "abc" and "de", then gives
    // "ab", "c" and "de". Chunks never run across a separator.
    if (!separator.IsEmpty()) {
        CStringVector pieces;
        SplitString(text, pieces, separator, true, false);
        for (const CString& piece : pieces) {
            // A length below 1 means no chunking and must not reach AppendChunks. A piece that
            // already fits goes in whole.
            if (length < 1 || length >= piece.GetLength())
                m_result.push_back(piece);
            else
                AppendChunks(m_result, piece, length);
        }
    } else if (length > 0 && length < text.GetLength()) {
        AppendChunks(m_result, text, length);
    } else {
        // Without a separator, a text that needs no cutting becomes the only element, even when it
        // is empty.
        m_result.push_back(text);
    }
    return &m_result;
}

void CInstStringToStringArray2::L2R_TriggerId(int id, short)
{
    if (UpdateIfChanged(id, m_lastTriggerId))
        FireOutput(*this, 0, id);
}

// The first three classes take their behaviour from the templates they derive from; only their
// registration is here.
REGISTER_COMPONENT_CLASS(CInstStringArray, CreateComponentOf<CInstStringArray>);
REGISTER_COMPONENT_CLASS(CInstStringArrayFixedSize, CreateComponentOf<CInstStringArrayFixedSize>);
REGISTER_COMPONENT_CLASS(CInstStringArrayHistory, CreateComponentOf<CInstStringArrayHistory>);
REGISTER_COMPONENT_CLASS(CInstStringArrayFind, CreateComponentOf<CInstStringArrayFind>);
REGISTER_COMPONENT_CLASS(CInstStringArraySplit, CreateComponentOf<CInstStringArraySplit>);
REGISTER_COMPONENT_CLASS(CInstStringArrayToString, CreateComponentOf<CInstStringArrayToString>);
REGISTER_COMPONENT_CLASS(CInstStringArrayToString2, CreateComponentOf<CInstStringArrayToString2>);
REGISTER_COMPONENT_CLASS(CInstStringToStringArray, CreateComponentOf<CInstStringToStringArray>);
REGISTER_COMPONENT_CLASS(CInstStringToStringArray2, CreateComponentOf<CInstStringToStringArray2>);
