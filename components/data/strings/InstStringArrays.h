#pragma once

// The string arrays: the string members of the typed collections, the
// search for an element, an array cut in two, arrays joined into a text and
// texts cut into arrays.

#include "components/data/collections/TypedCollections.h"

class CInstStringArray : public CInstTypedArray<StringElement> {
public:
    using CInstTypedArray::CInstTypedArray;
    CString GetName() override { return "String Array"; }
    CString GetDescription() override { return "A list of texts edited by set, insert, remove and clear"; }
};

class CInstStringArrayFixedSize : public CInstTypedArrayFixedSize<StringElement> {
public:
    using CInstTypedArrayFixedSize::CInstTypedArrayFixedSize;
    CString GetName() override { return "String Array Fixed Size"; }
    CString GetDescription() override { return "A string array of a given size built from a source"; }
};

class CInstStringArrayHistory : public CInstTypedArrayHistory<StringElement> {
public:
    using CInstTypedArrayHistory::CInstTypedArrayHistory;
    CString GetName() override { return "String History"; }
    CString GetDescription() override { return "The last texts added, newest or oldest first"; }
};

// Inputs: 0 array, 1 searched text, 2 case sensitive, 3 the last match.
// Output 0 the index of the element equal to the text, or -1.
class CInstStringArrayFind : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "String Array Find"; }
    CString GetDescription() override { return "The index of the element equal to a text"; }
    int R2L_GetInt(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
};

// Inputs: 0 array, 1 position. Outputs: 0 the elements before it, 1 the rest.
class CInstStringArraySplit : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "String Array Split"; }
    CString GetDescription() override { return "A string array cut in two at a position"; }
    StringArray* R2L_GetStringArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    StringArray m_parts[2];
};

class CInstStringArrayToString : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "String Array To String"; }
    CString GetDescription() override { return "The texts of an array one after another"; }
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
};

// Inputs: 0 array, 1 separator; empty elements are left out.
class CInstStringArrayToString2 : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "String Array Join"; }
    CString GetDescription() override { return "The non-empty texts of an array with a separator between them"; }
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    int m_lastTriggerId = -1;
};

// Each byte of the text as an element.
class CInstStringToStringArray : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "String To String Array"; }
    CString GetDescription() override { return "The characters of a text"; }
    StringArray* R2L_GetStringArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    StringArray m_result;
};

// Inputs: 0 text, 1 separator, 2 chunk length. The pieces between
// separators, trimmed, cut into chunks of at most the length.
class CInstStringToStringArray2 : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "String Split To Array"; }
    CString GetDescription() override { return "A text cut at a separator and into chunks"; }
    StringArray* R2L_GetStringArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    StringArray m_result;
    int m_lastTriggerId = -1;
};
