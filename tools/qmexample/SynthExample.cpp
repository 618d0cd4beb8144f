#include "tools/qmexample/SynthExample.h"
#include "tools/qmexample/ExampleBuilding.h"

#include "components/data/ports/InstAllEdit.h"
#include "engine/Synth.h"
#include "engine/presets/InstPresetFloat.h"
#include "engine/presets/InstPresetManager.h"
#include "engine/presets/PresetText.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"
#include "sound/InstStreamCode.h"
#include "sound/InstStreamEnvelope.h"
#include "sound/InstVoicesToPoly.h"
#include "sound/midi/InstMidiToVoices.h"
#include "sound/streams/InstStreamBiquad.h"
#include "sound/streams/InstStreamOscillators.h"
#include "sound/streams/InstStreamPolyToMono.h"

#include <string>

namespace {

constexpr short kStreamMultiply = 20;
constexpr short kMultiply = 1044;
constexpr short kPow = 99;
constexpr short kEqual = 1048;
constexpr short kFormatNumber = 407;

// The voice parameters of the voices' outputs.
enum VoiceOutput { kFrequency = 0, kNote = 1, kVelocity = 2, kGate = 3 };

// Both codes find the sample rate from the voice: the frequency output is
// the note's frequency as a fraction of half the sample rate, and note 0 is
// 8.1757989 Hz, so one sample lasts frequency / (16.3515978 x 2^(note / 12))
// seconds. Neither divides by the frequency, which is 0 in lanes that hold
// no voice.

// The low-pass's cutoff as a fraction of half the sample rate, kept below
// it, and its Q.
constexpr const char* kCutoffCode = "streamin note; streamin frequency; streamin cutoff; streamin resonance;\n"
                                    "streamout fraction; streamout q;\n"
                                    "fraction = min(20 * pow(1000, cutoff) * frequency / (8.1757989 * pow(2, note / "
                                    "12)), 0.95);\n"
                                    "q = 0.7 + 9.3 * resonance * resonance;\n";

// The level rises at 1 / attack per second to the velocity while the gate
// is open (the gate lane is all bits set, a NaN, which is unequal to 0)
// and falls at 1 / release per second to 0 once it has closed; done tells
// the voice's envelope stage that a released voice has fallen silent.
constexpr const char* kEnvelopeCode =
    "streamin note; streamin frequency; streamin velocity; streamin gate; streamin attack; streamin release;\n"
    "streamout level; streamboolout done;\n"
    "float amplitude = 0;\n"
    "float sampleSeconds;\n"
    "sampleSeconds = frequency / (16.3515978 * pow(2, note / 12));\n"
    "amplitude = gate != 0 ? min(amplitude + sampleSeconds / max(attack, 0.001), velocity)"
    " : max(amplitude - sampleSeconds / max(release, 0.001), 0);\n"
    "level = amplitude;\n"
    "done = (gate == 0) & (amplitude <= 0);\n";

// The filtered saw at the envelope's level, silent once the voice's stage
// has finished (stage 5).
constexpr const char* kAmplifierCode = "streamin in; streamin level; streamin stage; streamout out;\n"
                                       "out = stage < 4.5 ? in * level : 0;\n";

class CSynthBuilder : public CExampleBuilder {
public:
    using CExampleBuilder::CExampleBuilder;

    // The number as text through a format, for a parameter's display.
    CInst* Display(CInst* value, const char* format, int x, int y)
    {
        CInst* text = Add(kFormatNumber, x, y);
        Link(value, 0, text, 0);
        Link(Edit(CInstAllEdit::kStringEdit, format, x - 6, y + 4), 0, text, 1);
        return text;
    }
    // The value times a constant.
    CInst* Scaled(CInst* value, const char* factor, int x, int y)
    {
        CInst* product = Add(kMultiply, x, y);
        product->SetInputType(0, ctFloat);
        product->SetInputType(1, ctFloat);
        Link(value, 0, product, 0);
        Link(Edit(CInstAllEdit::kFloatEdit, factor, x - 6, y + 4), 0, product, 1);
        return product;
    }

    // A host parameter of the manager's, its program values from values.
    CInst* Parameter(CInst* manager, const char* name, const char* label, const CString& values, int y)
    {
        auto* preset = static_cast<CInstPresetFloat*>(Add(CInstPresetFloat::kTypeId, 40, y));
        preset->SetLabel(name);
        Link(manager, 0, preset, 0);
        Link(Edit(CInstAllEdit::kStringEdit, name, 28, y), 0, preset, 2);
        Link(Edit(CInstAllEdit::kStringEdit, label, 28, y + 4), 0, preset, 4);
        m_parameters.push_back({preset, values});
        return preset;
    }
    void SetDisplay(CInst* preset, CInst* text) { Link(text, 0, preset, 3); }

    // The programs' values, once the manager has given every parameter
    // its programs; then program 0 is loaded.
    void StorePrograms(CInstPresetManager& manager)
    {
        for (auto& [preset, values] : m_parameters) {
            CPresetTextReader reader(values);
            preset->ReadText(reader, false);
        }
        manager.SelectProgram(0, true, false);
    }

private:
    struct StoredParameter {
        CInstPresetFloat* preset;
        CString values;
    };

    std::vector<StoredParameter> m_parameters;
};

// The values of one parameter in every program, tab-separated.
template <class Field>
CString ProgramValues(Field field)
{
    CString values;
    for (const SynthProgram& program : kSynthPrograms) {
        if (!values.IsEmpty())
            values += '\t';
        values += std::to_string(program.*field).c_str();
    }
    return values;
}

CString ProgramNames()
{
    CString names;
    for (const SynthProgram& program : kSynthPrograms) {
        if (!names.IsEmpty())
            names += ",";
        names += program.name;
    }
    return names;
}

} // namespace

void WireSynthExample(CInstCustom& module, CSynth& engine, CInst* in, CInst* out)
{
    CSynthBuilder b(module, engine);
    module.SetLabel("Quillmere Synth");
    in->SetLabel("MIDI");
    in->SetOutputType(0, ctMidi);
    out->SetLabel("Left");
    out->SetPosition(240, 10);
    CInst* right = b.Add(CInstAllOut::kTypeId, 240, 20);
    right->SetLabel("Right");
    right->SetInputType(0, ctMono);

    // The programs and the host parameters.
    auto* manager = static_cast<CInstPresetManager*>(b.Add(CInstPresetManager::kTypeId, 10, 60));
    b.Link(b.Edit(CInstAllEdit::kIntEdit, std::to_string(std::size(kSynthPrograms)).c_str(), 2, 60), 0, manager, 0);
    b.Link(b.Edit(CInstAllEdit::kStringEdit, ProgramNames().GetString(), 2, 66), 0, manager, 5);
    CInst* cutoff = b.Parameter(manager, "Cutoff", "Hz", ProgramValues(&SynthProgram::cutoff), 60);
    CInst* resonance = b.Parameter(manager, "Reso", "%", ProgramValues(&SynthProgram::resonance), 84);
    CInst* attack = b.Parameter(manager, "Attack", "ms", ProgramValues(&SynthProgram::attack), 108);
    CInst* release = b.Parameter(manager, "Release", "ms", ProgramValues(&SynthProgram::release), 132);
    CInst* volume = b.Parameter(manager, "Volume", "%", ProgramValues(&SynthProgram::volume), 156);
    CInst* hertz = b.Add(kPow, 56, 60);
    b.Link(cutoff, 0, hertz, 0);
    b.Link(b.Edit(CInstAllEdit::kFloatEdit, "1000", 50, 64), 0, hertz, 1);
    b.SetDisplay(cutoff, b.Display(b.Scaled(hertz, "20", 70, 60), "%.0f", 84, 60));
    b.SetDisplay(resonance, b.Display(b.Scaled(resonance, "100", 70, 84), "%.0f", 84, 84));
    b.SetDisplay(attack, b.Display(b.Scaled(attack, "1000", 70, 108), "%.0f", 84, 108));
    b.SetDisplay(release, b.Display(b.Scaled(release, "1000", 70, 132), "%.0f", 84, 132));
    b.SetDisplay(volume, b.Display(b.Scaled(volume, "100", 70, 156), "%.0f", 84, 156));

    // MIDI -> voices -> saw -> low-pass -> envelope -> mono mix.
    CInst* notes = b.Add(CInstMidiToVoices::kTypeId, 20, 10);
    b.Link(in, 0, notes, 0);
    b.Link(b.Edit(CInstAllEdit::kIntEdit, std::to_string(kVoiceLimit).c_str(), 10, 20), 0, notes, 1);
    CInst* voices = b.Add(CInstVoicesToPoly::kTypeId, 40, 10);
    b.Link(notes, 0, voices, 0);
    CInst* saw = b.Add(CInstStreamOscSaw::kTypeId, 70, 4);
    b.Link(voices, kFrequency, saw, 0);
    CInst* control = b.Code("Cutoff", kCutoffCode, 70, 20);
    b.Link(voices, kNote, control, 0);
    b.Link(voices, kFrequency, control, 1);
    b.Link(cutoff, 0, control, 2);
    b.Link(resonance, 0, control, 3);
    CInst* coefficients = b.Add(CInstStreamBiquadCoefs::kTypeId, 100, 20);
    b.Link(control, 1, coefficients, 0);
    b.Link(control, 2, coefficients, 1);
    CInst* filter = b.Add(CInstStreamBiquad::kTypeId, 130, 4);
    b.Link(saw, 0, filter, 0);
    for (int k = 0; k < 5; ++k)
        b.Link(coefficients, k, filter, k + 1);
    CInst* envelope = b.Code("Envelope", kEnvelopeCode, 100, 36);
    b.Link(voices, kNote, envelope, 0);
    b.Link(voices, kFrequency, envelope, 1);
    b.Link(voices, kVelocity, envelope, 2);
    b.Link(voices, kGate, envelope, 3);
    b.Link(attack, 0, envelope, 4);
    b.Link(release, 0, envelope, 5);
    // The stage waits for the envelope: true is an equality of two
    // unlinked Ints.
    CInst* stage = b.Add(CInstStreamEnvelope::kTypeId, 130, 36);
    b.Link(envelope, 2, stage, 0);
    CInst* truth = b.Add(kEqual, 120, 46);
    truth->SetInputType(0, ctInt);
    b.Link(truth, 0, stage, 1);
    stage->Initialise();
    CInst* amplifier = b.Code("Amplifier", kAmplifierCode, 160, 10);
    b.Link(filter, 0, amplifier, 0);
    b.Link(envelope, 1, amplifier, 1);
    b.Link(stage, 0, amplifier, 2);
    CInst* mixer = b.Add(CInstStreamPolyToMono::kTypeId, 190, 10);
    b.Link(amplifier, 1, mixer, 0);
    CInst* gain = b.Add(kStreamMultiply, 215, 10);
    b.Link(mixer, 0, gain, 0);
    b.Link(volume, 0, gain, 1);
    b.Link(gain, 0, out, 0);
    b.Link(gain, 0, right, 0);

    manager->L2R_TriggerId(engine.NewRunTimeId(), 0);
    b.StorePrograms(*manager);
}
