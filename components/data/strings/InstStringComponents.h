#pragma once

// The string components: find, overwrite, split and cut texts, the code of
// a text's first byte, a line break, and the string members of the typed
// collections (get-at, queue, stack). Texts are Windows-1252 bytes;
// positions and lengths count bytes from 0.

#include "components/data/collections/TypedCollections.h"

// Passes every trigger on with the wave's id.
class CInstStringOperator : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short index) override;
};

// Inputs: 0 text, 1 searched text, 2 case sensitive, 3 from the end.
// Output 0 the position, or -1.
class CInstStringFind : public CInstStringOperator {
public:
    using CInstStringOperator::CInstStringOperator;
    CString GetName() override { return "String Find"; }
    CString GetDescription() override { return "The position of a text within another"; }
    int R2L_GetInt(int id, short index) override;
};

// Inputs: 0 text, 1 position, 2 replacement; the replacement overwrites
// the text from the position and never lengthens it.
class CInstStringReplace : public CInstStringOperator {
public:
    using CInstStringOperator::CInstStringOperator;
    CString GetName() override { return "String Replace"; }
    CString GetDescription() override { return "Overwrites part of a text"; }
    CString R2L_GetString(int id, short index) override;
};

// Inputs: 0 text, 1 position. Outputs: 0 the part before, 1 the rest.
class CInstStringSplit : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "String Split"; }
    CString GetDescription() override { return "A text cut in two at a position"; }
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
};

// Inputs: 0 text, 1 start, 2 count.
class CInstStringSubStr : public CInstStringOperator {
public:
    using CInstStringOperator::CInstStringOperator;
    CString GetName() override { return "String Sub String"; }
    CString GetDescription() override { return "Part of a text"; }
    CString R2L_GetString(int id, short index) override;
};

// The first byte, 0 to 255, or 0 for an empty text.
class CInstStringToAscii : public CInstStringOperator {
public:
    using CInstStringOperator::CInstStringOperator;
    CString GetName() override { return "String To Ascii"; }
    CString GetDescription() override { return "The code of a text's first character"; }
    int R2L_GetInt(int id, short index) override;
};

class CInstStringNewLine : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "New Line"; }
    CString GetDescription() override { return "A carriage return and a line feed"; }
    bool IsInputActive(int) override { return false; }
    CString R2L_GetString(int id, short index) override;
};

class CInstStringGetAt : public CInstTypedGetAt<StringElement> {
public:
    using CInstTypedGetAt::CInstTypedGetAt;
    CString GetName() override { return "String Get At"; }
    CString GetDescription() override { return "The text of a string array at an index"; }
};

class CInstStringQueue : public CInstTypedSequence<StringElement, CollectionOrder::Queue> {
public:
    using CInstTypedSequence::CInstTypedSequence;
    CString GetName() override { return "String Queue"; }
    CString GetDescription() override { return "Texts taken out in the order they were put in"; }
};

class CInstStringStack : public CInstTypedSequence<StringElement, CollectionOrder::Stack> {
public:
    using CInstTypedSequence::CInstTypedSequence;
    CString GetName() override { return "String Stack"; }
    CString GetDescription() override { return "Texts taken out last in, first out"; }
};

// Windows-1252 lower case of a text.
CString LowerCp1252(const CString& text);
