/*
 * Wires a MIDI path through a Ruby script and links nothing to the audio output. The script text
 * is joined once, at static initialisation, with the semitone constant in both the range test and
 * the new message. The wiring types the ports as MIDI, loads the script and then links input,
 * script and host output in a chain.
 */
#include "tools/qmexample/RubyTransposeExample.h"

#include "engine/Synth.h"
#include "model/ConnectorTypeId.h"
#include "ruby/InstRubyEdit.h"
#include "sound/midi/InstMidiVstOutput.h"
#include "tools/qmexample/ExampleBuilding.h"

#include <string>

namespace {

// 0x90 note on and 0x80 note off; a note that would leave the MIDI range
// keeps its pitch.
const std::string kTransposeCode = "def event(i, v)\n"
                                   " return unless v.is_a?(Midi)\n"
                                   " if (v.status == 0x90 || v.status == 0x80) && v.data1 + "
                                   + std::to_string(kRubyTransposeSemitones)
                                   + " <= 127\n"
                                     "  output 0, Midi.new(v.status, v.channel, v.data1 + "
                                   + std::to_string(kRubyTransposeSemitones)
                                   + ", v.data2)\n"
                                     " else\n"
                                     "  output 0, v\n"
                                     " end\n"
                                     "end\n";

} // namespace

void WireRubyTransposeExample(CInstCustom& module, CSynth& engine, CInst* in, CInst* out)
{
    CExampleBuilder b(module, engine);
    module.SetLabel("Ruby Transposer");
    in->SetLabel("MIDI");
    in->SetOutputType(0, ctMidi);
    out->SetLabel("Silence");
    auto* ruby = static_cast<CInstRubyEdit*>(b.Add(CInstRubyEdit::kTypeId, 12, 10));
    ruby->SetInputType(0, ctMidi);
    ruby->SetOutputType(0, ctMidi);
    CMultiLineStateData code = ruby->GetEditorState();
    // With 7 semitones, note 60 goes out as 67 and 120 as 127, while 121 stays 121; note on and
    // note off take the same test, so their pitches still match.
    code.text = CString(kTransposeCode);
    ruby->SetData(&code);
    CInst* toHost = b.Add(CInstMidiVstOutput::kTypeId, 34, 20);
    b.Link(in, 0, ruby, 0);
    b.Link(ruby, 0, toHost, 0);
}
