#pragma once

// The frequency in Hz of every MIDI note, one table for the whole process:
// note 69 is 440 Hz, and each semitone up (down) multiplies (divides) the
// neighbouring entry by 2^(1/12) in double precision, rounded to single
// precision at every step, so the entries carry the rounding of the chain.
// Built on first use; read-only afterwards, so any thread may read it.

#include <array>

using NoteFrequencies = std::array<float, 128>;

const NoteFrequencies& GetNoteFrequencyTable();

// The frequency of a note; notes outside 0..127 take the nearest entry.
float GetNoteFrequency(int note);
