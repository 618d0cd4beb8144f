/*
 * Turns the text on input 0 into a note number and keeps the result in m_value. A trigger computes
 * it and is passed on afterwards, so that whoever pulls in response gets the new number; a pull
 * computes just when nothing has been computed yet.
 */
#include "sound/midi/InstNoteNameToInt.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"

namespace {

// Semitones above C; other characters count as 0, like C itself.
int LetterValue(char letter)
{
    switch (letter) {
    case 'C':
    case 'c': return 0;
    case 'D':
    case 'd': return 2;
    case 'E':
    case 'e': return 4;
    case 'F':
    case 'f': return 5;
    case 'G':
    case 'g': return 7;
    case 'A':
    case 'a': return 9;
    case 'B':
    case 'b': return 11;
    default: return 0;
    }
}

// 12 x (octave + 1) for an octave digit 0 to 8, else nothing.
int OctaveValue(char digit)
{
    return digit >= '0' && digit <= '8' ? 12 * (digit - '0' + 1) : 0;
}

} // namespace

// The parts add up: Db4 is 2 - 1 + 60 = 61. Without an octave digit nothing is added for it, so C#
// gives 1.
int NoteNumberOfName(const CString& name)
{
    CString text = name;
    text.Trim();
    if (text.GetLength() < 2)
        return 0;
    int value = LetterValue(text[0]);
    const char second = text[1];
    if (second == '#')
        value += 1;
    else if (second == 'b')
        value -= 1;
    else
        value += OctaveValue(second);
    if (text.GetLength() >= 3)
        value += OctaveValue(text[2]);
    return value;
}

CInstNoteNameToInt::CInstNoteNameToInt(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

void CInstNoteNameToInt::Compute(int id)
{
    m_value = NoteNumberOfName(GetInput(0)->GetString(id));
    m_computedId = id;
}

void CInstNoteNameToInt::OnInputLinksChanged(short index)
{
    if (index == 0 && !GetInput(0)->HasLinks())
        m_value = 0;
}

void CInstNoteNameToInt::L2R_TriggerId(int id, short index)
{
    // A trigger id that was already handled is dropped, so the same trigger arriving twice is
    // computed and passed on once.
    if (index != 0 || id == m_computedId)
        return;
    Compute(id);
    GetOutput(0)->Trigger(id);
}

int CInstNoteNameToInt::R2L_GetInt(int id, short index)
{
    if (index != 0)
        return 0;
    if (m_computedId == kNeverComputed)
        Compute(id);
    return m_value;
}

REGISTER_COMPONENT_CLASS(CInstNoteNameToInt, CreateComponentOf<CInstNoteNameToInt>);
