/*
 * Looks up the system's text as the exception is made; the buffer is emptied first, so a failed
 * lookup leaves an empty string.
 */
#include "sound/midi/MidiExceptions.h"

CMIDIInException::CMIDIInException(MMRESULT result) : m_result(result)
{
    m_text[0] = '\0';
    midiInGetErrorTextA(result, m_text, sizeof m_text);
}

CMIDIOutException::CMIDIOutException(MMRESULT result) : m_result(result)
{
    m_text[0] = '\0';
    midiOutGetErrorTextA(result, m_text, sizeof m_text);
}
