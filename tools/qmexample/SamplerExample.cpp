#include "tools/qmexample/SamplerExample.h"
#include "tools/qmexample/ExampleBuilding.h"

#include "components/data/ports/InstAllEdit.h"
#include "components/data/wireless/InstBusEnd.h"
#include "components/media/InstSFZ.h"
#include "components/media/InstWaveLoad.h"
#include "engine/Synth.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"
#include "sound/InstStreamCode.h"
#include "sound/InstStreamEnvelope.h"
#include "sound/InstVoicesToPoly.h"
#include "sound/midi/InstMidiToVoices.h"
#include "sound/streams/InstStreamPolyToMono.h"
#include "sound/streams/InstStreamWaves.h"

#include <stdexcept>
#include <string>

namespace {

constexpr short kAfterLoad = 258;
constexpr short kStringGetAt = 273;
constexpr short kIntGetAt = 337;
constexpr short kEqual = 1048;

// The voice parameters of the voices' outputs.
enum VoiceOutput { kFrequency = 0, kNote = 1, kVelocity = 2, kGate = 3 };

// The region fields the voices need, in the order of the bus end's
// outputs after "sample"; the code's inputs of a region take these names
// with the region's number behind them, then its frames and rate.
constexpr const char* kRegionFields[] = {"lokey",           "hikey",    "lovel",     "hivel",
                                         "pitch_keycenter", "loopmode", "loopstart", "loopend"};
constexpr const char* kCodeNames[] = {"lokey", "hikey", "lovel", "hivel", "center", "mode", "start", "end"};
constexpr int kFieldCount = static_cast<int>(std::size(kRegionFields));
constexpr int kInputsPerRegion = kFieldCount + 2;
constexpr int kVoiceInputs = 4; // note, frequency, velocity, gate
// The Wave Load's outputs.
constexpr int kLoadRate = 1;
constexpr int kLoadFrames = 3;

std::string Slot(const char* name, int region)
{
    return name + std::to_string(region);
}

// The region code: which region the voice plays, where it reads, at what
// level, and whether the voice is done. The sample rate comes from the
// voice as in the synth: the frequency output is the note's frequency as a
// fraction of half the sample rate, and note 0 is 8.1757989 Hz. A velocity
// arrives as velocity / 127. The regions are tried from the last to the
// first, so that the first one that holds the note wins.
std::string RegionCode()
{
    std::string text = "streamin note, frequency, velocity, gate;\n";
    for (int r = 0; r < kSamplerRegions; ++r) {
        text += "streamin ";
        for (const char* name : kCodeNames)
            text += Slot(name, r) + ", ";
        text += Slot("frames", r) + ", " + Slot("rate", r) + ";\n";
    }
    text += "streamout pos, region, level; streamboolout done;\n"
            "float position = 0;\n"
            "float amplitude = 0;\n"
            "float sampleSeconds, vel, sel, step, loops, loopStart, loopEnd, last;\n"
            "sampleSeconds = frequency / (16.3515978 * pow(2, note / 12));\n"
            "vel = velocity * 127;\n"
            "region = -1; step = 0; loops = 0; loopStart = 0; loopEnd = 0; last = 0;\n";
    for (int r = kSamplerRegions - 1; r >= 0; --r) {
        const auto v = [r](const char* name) { return Slot(name, r); };
        text += "sel = (note >= " + v("lokey") + ") & (note <= " + v("hikey") + ") & (vel >= " + v("lovel")
                + " - 0.5) & (vel <= " + v("hivel") + " + 0.5) & (" + v("frames") + " > 0) ? 1 : 0;\n";
        text += "region = sel > 0.5 ? " + std::to_string(r) + " : region;\n";
        text += "step = sel > 0.5 ? pow(2, (note - " + v("center") + ") / 12) * " + v("rate")
                + " * sampleSeconds : step;\n";
        text += "loops = sel > 0.5 ? ((" + v("mode") + " > 1.5) & (" + v("mode") + " < 2.5) & (" + v("end") + " > "
                + v("start") + ") ? 1 : 0) : loops;\n";
        text += "loopStart = sel > 0.5 ? " + v("start") + " : loopStart;\n";
        text += "loopEnd = sel > 0.5 ? " + v("end") + " : loopEnd;\n";
        text += "last = sel > 0.5 ? " + v("frames") + " - 1 : last;\n";
    }
    text += "amplitude = gate != 0 ? 1 : max(amplitude - sampleSeconds / " + std::to_string(kSamplerRelease)
            + ", 0);\n"
              "level = (region > -0.5) & (position <= last) ? amplitude : 0;\n"
              "pos = position;\n"
              "done = (amplitude <= 0) | (region < -0.5) | (position > last);\n"
              "position = position + step;\n"
              "position = (loops > 0.5) & (position >= loopEnd) ? position - (loopEnd - loopStart) : position;\n";
    return text;
}

// The frame of the region the voice plays, at its level, silent once the
// voice's stage has finished (stage 5).
std::string MixCode()
{
    std::string text = "streamin region, level, stage";
    for (int r = 0; r < kSamplerRegions; ++r)
        text += ", " + Slot("wave", r);
    text += ";\nstreamout out;\nout = stage < 4.5 ? level * (0";
    for (int r = 0; r < kSamplerRegions; ++r)
        text += " + (region == " + std::to_string(r) + " ? " + Slot("wave", r) + " : 0)";
    return text + ") : 0;\n";
}

class CSamplerBuilder : public CExampleBuilder {
public:
    using CExampleBuilder::CExampleBuilder;

    // A link the example needs: one the model refuses is a fault of the
    // example, not of its user.
    void Link(CInst* from, int output, CInst* to, int input)
    {
        if (!LinkAndNotify(m_module, from, to, output, input))
            throw std::logic_error("the sampler example could not link " + std::string(from->GetName().GetString())
                                   + " to " + std::string(to->GetName().GetString()));
    }
    // The element at index of the array on output of the bus end, taken
    // again whenever the bus end fires that output.
    CInst* Element(short typeId, CInst* bus, int output, CInst* index, int x, int y)
    {
        CInst* element = Add(typeId, x, y);
        Link(bus, output, element, 0);
        Link(index, 0, element, 1);
        Link(bus, output, element, 2);
        return element;
    }
};

std::string BusNames()
{
    std::string names = "sample";
    for (const char* field : kRegionFields)
        names += std::string(", ") + field;
    return names;
}

} // namespace

void WireSamplerExample(CInstCustom& module, CSynth& engine, CInst* in, CInst* out, const char* sfzPath)
{
    CSamplerBuilder b(module, engine);
    module.SetLabel("Quillmere Sampler");
    in->SetLabel("MIDI");
    in->SetOutputType(0, ctMidi);
    out->SetLabel("Left");
    out->SetPosition(240, 10);
    CInst* right = b.Add(CInstAllOut::kTypeId, 240, 20);
    right->SetLabel("Right");
    right->SetInputType(0, ctMono);

    // The instrument, read as the plug-in starts, and its arrays by name.
    CInst* sfz = b.Add(CInstSFZ::kTypeId, 20, 60);
    b.Link(b.Edit(CInstAllEdit::kStringEdit, sfzPath, 4, 60), 0, sfz, 0);
    b.Link(b.Add(kAfterLoad, 4, 66), 0, sfz, 1);
    CInst* bus = b.Add(CInstBusEnd::kTypeId, 40, 60);
    b.Link(b.Edit(CInstAllEdit::kStringEdit, BusNames(), 30, 70), 0, bus, 0);
    b.Link(sfz, 1, bus, 1);
    bus->Initialise();

    // The voices and the code that picks each voice's region.
    CInst* notes = b.Add(CInstMidiToVoices::kTypeId, 20, 10);
    b.Link(in, 0, notes, 0);
    b.Link(b.Edit(CInstAllEdit::kIntEdit, std::to_string(kSamplerVoices), 10, 20), 0, notes, 1);
    CInst* voices = b.Add(CInstVoicesToPoly::kTypeId, 40, 10);
    b.Link(notes, 0, voices, 0);
    CInst* regions = b.Code("Region", RegionCode(), 120, 10);
    const VoiceOutput voiceInputs[kVoiceInputs] = {kNote, kFrequency, kVelocity, kGate};
    for (int i = 0; i < kVoiceInputs; ++i)
        b.Link(voices, voiceInputs[i], regions, i);
    CInst* mix = b.Code("Mix", MixCode(), 180, 10);
    // Output 0 of a code component is its string output; the stream
    // outputs follow it: pos, region, level, done.
    b.Link(regions, 2, mix, 0);
    b.Link(regions, 3, mix, 1);

    // Per region: its fields, its sample in a block, and a wave reader.
    for (int r = 0; r < kSamplerRegions; ++r) {
        const int y = 90 + 60 * r;
        CInst* index = b.Edit(CInstAllEdit::kIntEdit, std::to_string(r), 50, y);
        const int first = kVoiceInputs + kInputsPerRegion * r;
        for (int f = 0; f < kFieldCount; ++f)
            b.Link(b.Element(kIntGetAt, bus, f + 1, index, 70, y + 5 * f), 0, regions, first + f);
        CInst* path = b.Element(kStringGetAt, bus, 0, index, 70, y + 45);
        CInst* load = b.Add(CInstWaveLoad::kTypeId, 90, y + 45);
        b.Link(path, 0, load, 0);
        b.Link(path, 1, load, 1);
        b.Link(load, kLoadFrames, regions, first + kFieldCount);
        b.Link(load, kLoadRate, regions, first + kFieldCount + 1);
        CInst* reader = b.Add(CInstStreamWaveRead::kTypeId, 150, y);
        b.Link(load, 0, reader, 0);
        b.Link(regions, 1, reader, 1);
        b.Link(reader, 0, mix, 3 + r);
    }
    bus->Initialise();

    // The voice is freed once the region code says it is done: true is an
    // equality of two unlinked Ints.
    CInst* stage = b.Add(CInstStreamEnvelope::kTypeId, 150, 40);
    b.Link(regions, 4, stage, 0);
    CInst* truth = b.Add(kEqual, 140, 50);
    truth->SetInputType(0, ctInt);
    b.Link(truth, 0, stage, 1);
    stage->Initialise();
    b.Link(stage, 0, mix, 2);
    CInst* mixer = b.Add(CInstStreamPolyToMono::kTypeId, 210, 10);
    b.Link(mix, 1, mixer, 0);
    b.Link(mixer, 0, out, 0);
    b.Link(mixer, 0, right, 0);
}
