#pragma once

// Stream values that cannot change between samples: those computed without
// state from constants and data values only. Their code runs when a data
// value they read changes instead of every sample (the audio output's
// routine of constant values). An unlinked stream input reads the zero
// area; a data output feeds stream code through its value slot, whose
// lanes are rewritten between blocks only, under the audio lock, and every
// such rewrite is counted here.

class CConnectorIn;
class CConnectorOut;

// A component whose stream outputs may be constant: it answers for all of
// them, once per compile wave id.
class IConstantStreamSource {
public:
    virtual bool IsConstantStream(int id) = 0;

protected:
    ~IConstantStreamSource() = default;
};

// No link (the zero area), or every link from a constant stream.
bool IsConstantStream(CConnectorIn& input, int id);
// A value slot, or an output of a component that answers so.
bool IsConstantStream(CConnectorOut& output, int id);

// Counts a rewrite of value slot lanes in any mono data block.
void NoteStreamValueWritten();
// How many rewrites were counted; a routine of constant values computed at
// one count is current while the count stays.
unsigned StreamValueWriteCount();
