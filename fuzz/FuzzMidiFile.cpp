// A MIDI file as qmhost render --midi reads it.

#include "fuzz/FuzzTargets.h"
#include "tools/qmhost/HostError.h"
#include "tools/qmhost/MidiFile.h"

void FuzzMidiFile(const std::uint8_t* data, std::size_t size)
{
    try {
        CMidiFile::Parse(data, size, "input");
    } catch (const CHostError&) {
    }
}
