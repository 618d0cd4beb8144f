#include "tools/qmexample/SynthExample.h"
#include "tools/qmexample/ExampleBuilding.h"

#include "components/data/ports/InstAllEdit.h"
#include "components/streams/InstStreamDezip.h"
#include "engine/Synth.h"
#include "engine/presets/InstPresetFloat.h"
#include "engine/presets/InstPresetManager.h"
#include "engine/presets/PresetText.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "sound/InstStreamCode.h"
#include "sound/InstStreamEnvelope.h"
#include "sound/InstVoicesToPoly.h"
#include "sound/midi/InstMidiToVoices.h"
#include "sound/streams/InstStreamBiquad.h"
#include "sound/streams/InstStreamOscillators.h"
#include "sound/streams/InstStreamPolyToMono.h"

#include <cstdio>
#include <string>

namespace {

constexpr short kStreamMultiply = 20;
constexpr short kMultiply = 1044;
constexpr short kPow = 99;
constexpr short kEqual = 1048;
constexpr short kFormatNumber = 407;
constexpr short kMax = 1046;
constexpr short kViewScale = 1109, kViewSection = 84, kFillRect = 218, kFillEllipse = 220, kDrawArc = 109;
constexpr short kDrawText = 96, kFont = 215, kStringFormat = 216;
constexpr short kMouseArea = 65, kMouseDragY = 108;

// The preset float's inputs the knob drives: the value, and the flag that
// tells the host an edit is under way.
constexpr short kPresetValueInput = 1, kPresetEditingInput = 8;
// The vertical drag's inputs and outputs.
enum DragPin { kDragMouse = 0, kDragMin = 1, kDragMax = 2, kDragSens = 3, kDragValue = 4 };
constexpr short kDragValueOutput = 0, kDragDraggingOutput = 4;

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

    // The value through a de-zipper of the smoothing time.
    CInst* Smoothed(CInst* value, int x, int y)
    {
        CInst* dezip = Add(CInstStreamDezip::kTypeId, x, y);
        Link(value, 0, dezip, 0);
        Link(Edit(CInstAllEdit::kFloatEdit, Number(kSmoothingMilliseconds), x - 6, y + 4), 0, dezip, 1);
        return dezip;
    }

    // The front panel's view, on its ground, with the shared parts of the
    // knobs made once.
    CInst* Panel()
    {
        auto* port = static_cast<CInstModuleGui*>(Place(CInstModuleGui::kFrontPanelTypeId));
        port->SetBodySize(kSynthPanelWidth + 4.0f, kSynthPanelHeight + 2.0f);
        port->SetArea(1, 1, kSynthPanelWidth, kSynthPanelHeight, true);
        CInst* ground = Place(kFillRect);
        Link(port, 0, ground, 0);
        Link(Text(Area(0, 0, kSynthPanelWidth, kSynthPanelHeight)), 0, ground, 1);
        Link(Text(Colour(kPanelBackground)), 0, ground, 2);
        m_font = Place(kFont);
        Link(Text("Liberation Sans"), 0, m_font, 0);
        Link(PlacedNumber(kTextSize), 0, m_font, 1);
        m_format = Place(kStringFormat);
        Link(Text("center"), 0, m_format, 1);
        Link(Text("center"), 0, m_format, 2);
        m_zero = PlacedNumber(0);
        m_one = PlacedNumber(1);
        m_sensitivity = PlacedNumber(-1.0f / kSynthKnobTravel);
        return ground;
    }

    // Knob number index of the panel for the preset (SynthExample.h): its
    // drawing lies in a section over its name, disc and readout, so that a
    // change asks to repaint that box only (a view scale of factor
    // max(value, 1), always 1, hears every change and asks for it).
    void Knob(CInst* panel, CInst* preset, const char* name, CInst* readout, int index)
    {
        const float half = kTextWidth / 2;
        const float left = static_cast<float>(kFirstKnobX + kKnobSpacing * index) - half, top = kLabelTop;
        const float cx = half, cy = kKnobCentreY - top;
        CInst* box = Place(kViewSection);
        Link(panel, 0, box, 0);
        Link(PlacedNumber(left), 0, box, 1);
        Link(PlacedNumber(top), 0, box, 2);
        Link(PlacedNumber(kTextWidth), 0, box, 3);
        Link(PlacedNumber(kReadoutTop + kTextHeight - top), 0, box, 4);
        CInst* repaint = Place(kViewScale);
        Link(box, 0, repaint, 0);
        Link(Op(kMax, preset, m_one), 0, repaint, 1);

        CInst* label = DrawText(repaint, Area(0, 0, kTextWidth, kTextHeight), kKnobLabel);
        Link(Text(name), 0, label, 3);
        const std::string disc = Area(cx - 5, cy - 5, 10, 10);
        CInst* body = Place(kFillEllipse);
        Link(label, 0, body, 0);
        Link(Text(disc), 0, body, 1);
        Link(Text(Colour(kSynthKnobBody)), 0, body, 2);
        CInst* arc = Place(kDrawArc);
        Link(body, 0, arc, 0);
        Link(Text(Area(cx - 4, cy - 4, 8, 8)), 0, arc, 1);
        Link(Text(Colour(kSynthKnobArc) + ",0.5"), 0, arc, 2);
        Link(PlacedNumber(135), 0, arc, 3);
        Link(Op(kMultiply, preset, PlacedNumber(270)), 0, arc, 4);
        CInst* shown = DrawText(arc, Area(0, kReadoutTop - top, kTextWidth, kTextHeight), kSynthKnobArc);
        Link(readout, 0, shown, 3);

        // Up by the travel raises the value by 1 from where it stood; the
        // drag starts from the parameter's value and sets it.
        CInst* area = Place(kMouseArea);
        Link(repaint, 0, area, 0);
        Link(Text(disc), 0, area, 1);
        CInst* drag = Place(kMouseDragY);
        Link(area, 0, drag, kDragMouse);
        Link(m_zero, 0, drag, kDragMin);
        Link(m_one, 0, drag, kDragMax);
        Link(m_sensitivity, 0, drag, kDragSens);
        Link(preset, 0, drag, kDragValue);
        Link(drag, kDragValueOutput, preset, kPresetValueInput);
        Link(drag, kDragDraggingOutput, preset, kPresetEditingInput);
    }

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
    static std::string Number(float value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    static std::string Area(float x, float y, float w, float h)
    {
        return Number(x) + "," + Number(y) + "," + Number(w) + "," + Number(h);
    }
    static std::string Colour(unsigned argb)
    {
        return "(" + std::to_string(argb >> 24) + ":" + std::to_string(argb >> 16 & 0xFF) + ":"
               + std::to_string(argb >> 8 & 0xFF) + ":" + std::to_string(argb & 0xFF) + ")";
    }

    // The panel's components in rows below the sound's.
    CInst* Place(short typeId)
    {
        CInst* c = Add(typeId, m_x, m_y);
        m_x += 6;
        if (m_x > 240) {
            m_x = 10;
            m_y += 8;
        }
        return c;
    }
    CInst* Text(const std::string& text)
    {
        auto* edit = static_cast<CInstAllEdit*>(Place(CInstAllEdit::kStringEdit));
        edit->SetText(text.c_str());
        edit->ApplyText();
        return edit;
    }
    CInst* PlacedNumber(float value)
    {
        auto* edit = static_cast<CInstAllEdit*>(Place(CInstAllEdit::kFloatEdit));
        edit->SetText(Number(value).c_str());
        edit->ApplyText();
        return edit;
    }
    // a op b of two Floats.
    CInst* Op(short typeId, CInst* a, CInst* b)
    {
        CInst* op = Place(typeId);
        op->SetInputType(0, ctFloat);
        op->SetInputType(1, ctFloat);
        Link(a, 0, op, 0);
        Link(b, 0, op, 1);
        return op;
    }
    CInst* DrawText(CInst* view, const std::string& area, unsigned colour)
    {
        CInst* text = Place(kDrawText);
        Link(view, 0, text, 0);
        Link(Text(area), 0, text, 1);
        Link(Text(Colour(colour)), 0, text, 2);
        Link(m_font, 0, text, 4);
        Link(m_format, 0, text, 5);
        return text;
    }

    struct StoredParameter {
        CInstPresetFloat* preset;
        CString values;
    };

    std::vector<StoredParameter> m_parameters;
    int m_x = 10, m_y = 190;
    CInst* m_font = nullptr;
    CInst* m_format = nullptr;
    CInst* m_zero = nullptr;
    CInst* m_one = nullptr;
    CInst* m_sensitivity = nullptr;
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
    // Each value in its unit: the host's display, and the panel's readout
    // with the unit.
    const struct {
        CInst* preset;
        CInst* value;
        const char* factor;
        const char* name;
        const char* readout;
    } shown[] = {
        {cutoff, hertz, "20", "Cutoff", "%.0f Hz"},    {resonance, resonance, "100", "Reso", "%.0f %%"},
        {attack, attack, "1000", "Attack", "%.0f ms"}, {release, release, "1000", "Release", "%.0f ms"},
        {volume, volume, "100", "Volume", "%.0f %%"},
    };
    CInst* panel = b.Panel();
    int index = 0;
    for (const auto& s : shown) {
        const int y = 60 + 24 * index;
        CInst* inUnits = b.Scaled(s.value, s.factor, 70, y);
        b.SetDisplay(s.preset, b.Display(inUnits, "%.0f", 84, y));
        b.Knob(panel, s.preset, s.name, b.Display(inUnits, s.readout, 84, y + 10), index++);
    }
    CInst* smoothCutoff = b.Smoothed(cutoff, 56, 76);
    CInst* smoothResonance = b.Smoothed(resonance, 56, 100);
    CInst* smoothVolume = b.Smoothed(volume, 200, 30);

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
    b.Link(smoothCutoff, 0, control, 2);
    b.Link(smoothResonance, 0, control, 3);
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
    b.Link(smoothVolume, 0, gain, 1);
    b.Link(gain, 0, out, 0);
    b.Link(gain, 0, right, 0);

    manager->L2R_TriggerId(engine.NewRunTimeId(), 0);
    b.StorePrograms(*manager);
}
