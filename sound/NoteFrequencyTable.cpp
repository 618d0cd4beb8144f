/*
 * Builds a table of 128 note frequencies outwards from note 69 and answers lookups from it.
 */
#include "sound/NoteFrequencyTable.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kReferenceNote = 69;
constexpr float kReferenceFrequency = 440.0f;

NoteFrequencies BuildTable()
{
    const double semitone = std::pow(2.0, 1.0 / 12.0);
    NoteFrequencies table{};
    table[kReferenceNote] = kReferenceFrequency;
    // Each entry reads its lower neighbour, so the loop must climb from the reference: note 70
    // becomes about 466.16.
    for (int n = kReferenceNote + 1; n < 128; ++n)
        table[n] = static_cast<float>(static_cast<double>(table[n - 1]) * semitone);
    for (int n = kReferenceNote - 1; n >= 0; --n)
        table[n] = static_cast<float>(static_cast<double>(table[n + 1]) / semitone);
    return table;
}

} // namespace

const NoteFrequencies& GetNoteFrequencyTable()
{
    // C++ runs this initialiser once, even when several threads arrive together.
    static const NoteFrequencies table = BuildTable();
    return table;
}

float GetNoteFrequency(int note)
{
    return GetNoteFrequencyTable()[static_cast<std::size_t>(std::clamp(note, 0, 127))];
}
