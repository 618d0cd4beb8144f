#pragma once

// System-exclusive messages as text: the bytes written in upper-case
// hexadecimal, two digits each, without separators (F0 41 10 F7 is the
// text F04110F7).
//
// CInstMidiStringToSysex (506): a trigger at input 1 sends the text of
// input 0 as one message, framed by F0 and F7 where the text does not
// start and end with exactly those (case matters). A pair that is no
// hexadecimal number repeats the byte before it; an odd last character is
// ignored.
//
// CInstMidiSysexToString (505): the text of the last system-exclusive
// message it was sent; output 1 triggers for each.

#include "sound/midi/InstMidiReaders.h"

#include <vector>

// The bytes of a text as CInstMidiStringToSysex sends them.
std::vector<BYTE> SysExFromText(const CString& text);
// The text of the bytes as CInstMidiSysexToString shows them.
CString TextFromSysEx(const std::vector<BYTE>& bytes);

class CInstMidiStringToSysex : public CInst {
public:
    static constexpr short kTypeId = 506;
    CInstMidiStringToSysex(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "String To Sysex"; }
    CString GetDescription() override { return "Sends a hexadecimal text as a system-exclusive message"; }
    void L2R_TriggerId(int id, short index) override;
};

class CInstMidiSysexToString : public CInstMidiReader {
public:
    static constexpr short kTypeId = 505;
    CInstMidiSysexToString(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Sysex To String"; }
    CString GetDescription() override { return "The bytes of system-exclusive messages in hexadecimal"; }
    void L2R_Midi(int id, const CMidiMessage& message, short index) override;
    CString R2L_GetString(int id, short index) override;

private:
    bool ReactsTo(const CMidiMessage& message) const override;

    CString m_text;
};
