#pragma once

// The Ruby transposer example: the module's input port, made a MIDI port,
// feeds a Ruby component whose code answers every incoming note on and
// note off with a new Midi message kRubyTransposeSemitones higher (the
// channel and the velocity kept) and passes every other message on as it
// came; what the code sends goes to the host as the plug-in's MIDI
// output. The audio output stays silent.

class CInst;
class CInstCustom;
class CSynth;

inline constexpr int kRubyTransposeSemitones = 7;

void WireRubyTransposeExample(CInstCustom& module, CSynth& engine, CInst* in, CInst* out);
