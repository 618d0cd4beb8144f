/*
 * Two free functions convert between hexadecimal text and bytes, and two components wrap them: one
 * sends the converted text when triggered, the other keeps the text of the latest message for
 * pulls.
 */
#include "sound/midi/InstMidiSysEx.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/MidiMessage.h"

#include <cstdio>

std::vector<BYTE> SysExFromText(const CString& text)
{
    CString framed = text;
    if (framed.Left(2) != "F0")
        framed = "F0" + framed;
    // Framing leaves at least four characters, even for an empty text (F0F7), so there are at
    // least two bytes and front() and back() below are valid.
    if (framed.Right(2) != "F7")
        framed += "F7";
    const int count = framed.GetLength() / 2;
    std::vector<BYTE> bytes;
    bytes.reserve(static_cast<std::size_t>(count));
    BYTE previous = 0;
    for (int i = 0; i < count; ++i) {
        const CString pair = framed.Mid(2 * i, 2);
        unsigned int value = 0;
        // For 41zz10 the middle pair fails to parse and 41 is repeated. A pair like 4z parses as
        // 4, since sscanf stops at the first character that is no digit.
        if (std::sscanf(pair.GetString(), "%X", &value) == 1)
            previous = static_cast<BYTE>(value);
        bytes.push_back(previous);
    }
    // An odd length shifts the closing pair: 123 becomes F0123F7, read as F0 12 3F. Overwriting
    // the last byte restores the frame, giving F0 12 F7.
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

CString TextFromSysEx(const std::vector<BYTE>& bytes)
{
    CString text;
    for (BYTE byte : bytes) {
        // Two digits and the terminating null; a byte never needs more.
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
    }
    return text;
}

// ---- Text to message -----------------------------------------------------------------------

CInstMidiStringToSysex::CInstMidiStringToSysex(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

void CInstMidiStringToSysex::L2R_TriggerId(int id, short index)
{
    if (index != 1)
        return;
    GetOutput(0)->Midi(NewTriggerId(), CMidiMessage(SysExFromText(GetInput(0)->GetString(id))));
}

REGISTER_COMPONENT_CLASS(CInstMidiStringToSysex, CreateComponentOf<CInstMidiStringToSysex>);

// ---- Message to text -----------------------------------------------------------------------

CInstMidiSysexToString::CInstMidiSysexToString(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstMidiReader(typeId, engine, parent, x, y)
{}

bool CInstMidiSysexToString::ReactsTo(const CMidiMessage& message) const
{
    return message.HasSysEx();
}

void CInstMidiSysexToString::L2R_Midi(int /*id*/, const CMidiMessage& message, short /*index*/)
{
    if (!message.HasSysEx())
        return;
    // The text is replaced, not appended to, and is set before the trigger so that a pull in
    // response finds it.
    m_text = TextFromSysEx(message.m_sysEx);
    GetOutput(1)->Trigger(NewTriggerId());
}

CString CInstMidiSysexToString::R2L_GetString(int /*id*/, short index)
{
    return index == 0 ? m_text : CString();
}

REGISTER_COMPONENT_CLASS(CInstMidiSysexToString, CreateComponentOf<CInstMidiSysexToString>);
