#pragma once

// Poly sections in a root module with the fake stream engine: a
// voices-to-poly component, poly code between it and the mixers, an output
// that records the four lanes of each of its inputs per sample, and a voice
// source that writes down which voices it was told have finished.

#include "StreamTestFixture.h"

#include "../support/ScopedRunMode.h"
#include "sound/AudioOutputProcessing.h"
#include "sound/InstVoicesToPoly.h"
#include "sound/PolySoundProcessList.h"
#include "sound/streams/InstStreamPolyToMono.h"

#include <array>
#include <vector>

namespace qmtest {

using Lanes4 = std::array<float, 4>;

// An output with inputs of the given types that records lanes 0..3 of each
// input's value after every sample.
class CLaneOutput : public CInst, public IAudioOutputProcessing {
public:
    CLaneOutput(CInstCustom* parent, std::vector<int> inputs) : CInst(963, nullptr, parent, 0, 0)
    {
        for (int type : inputs)
            AddInput(std::make_unique<CConnectorIn>(this, GetInputCount(), 0, 0))->SetType(type);
        samples.resize(inputs.size());
    }
    using IAudioOutputProcessing::GetSoundProcess;
    CInst* GetComponent() override { return this; }
    bool L2R_StreamIsActive(int, short) override { return true; }
    void CopyOutputs(int, int) override
    {
        const BYTE* block = GetSoundProcess()->GetData().GetBuffer();
        for (int i = 0; i < GetInputCount(); ++i) {
            Lanes4 lanes;
            std::memcpy(lanes.data(), block + offsets[static_cast<std::size_t>(i)], sizeof lanes);
            samples[static_cast<std::size_t>(i)].push_back(lanes);
        }
    }
    void BuildCode(int generation) override
    {
        IAudioOutputProcessing::BuildCode(generation);
        offsets.clear();
        for (int i = 0; i < GetInputCount(); ++i)
            offsets.push_back(GetInput(i)->GetOffset(generation));
    }

    std::vector<int> offsets;
    std::vector<std::vector<Lanes4>> samples; // per input, per sample
};

// A data component with one output of a given type whose value is settable.
class CDataSource : public CInst {
public:
    CDataSource(CInstCustom* parent, int type, float initial) : CInst(965, nullptr, parent, 0, 0), value(initial)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(type);
    }
    float R2L_GetFloat(int, short) override { return value; }
    int R2L_GetInt(int, short) override { return static_cast<int>(value); }
    bool R2L_GetBoolean(int, short) override { return value != 0.0f; }

    float value;
};

class PolyTest : public StreamTest {
protected:
    PolyTest() { engine.sampleRate = 44100.0f; }
    // The schematic goes as with the engine's destruction, before the voice
    // source, which its voice groups tell of the voices still sounding.
    ~PolyTest() override
    {
        synth.SetClosing(true);
        root.reset();
    }

    CInstVoicesToPoly* AddVoices() { return Add<CInstVoicesToPoly>(CInstVoicesToPoly::kTypeId, &synth, 0, 0); }
    template <class Mixer>
    Mixer* AddMixer(short typeId)
    {
        return Add<Mixer>(typeId, &synth, 0, 0);
    }
    CLaneOutput* AddOutput(std::vector<int> inputs = {ctMono4}) { return Add<CLaneOutput>(std::move(inputs)); }
    CTextStream* AddPolyText(const char* key, const char* text, int inputs)
    {
        return AddText(key, text, std::vector<int>(static_cast<std::size_t>(inputs), ctPoly), {ctPoly});
    }

    // The engine's rebuild: the voice groups and their routines, then the
    // main routine, each with a generation of its own.
    void Compile(CInstVoicesToPoly* voices, CLaneOutput* output)
    {
        engine.generation = NextGeneration();
        voices->CompileSoundProcess(engine.generation);
        engine.generation = NextGeneration();
        output->Compile();
        engine.activeProcess = output->GetSoundProcess();
    }
    int NextGeneration() { return synth.NewRunTimeId(); }

    // Blocks of n samples; after each, finished voices are collected.
    void Render(CInstVoicesToPoly* voices, CLaneOutput* output, int samples, int block = 64)
    {
        for (int done = 0; done < samples; done += block) {
            const int n = std::min(block, samples - done);
            output->Process(0, n, output->GetInputCount());
            engine.sampleIndex = output->GetSampleIndex();
            voices->RemoveIdleProcesses();
        }
    }
    void NoteOn(CInstVoicesToPoly* voices, int voice, int note, float velocity = 100.0f, int tag = 0)
    {
        voices->L2R_VoiceNew(NextGeneration(), voice, note, velocity, tag, &source, 0);
    }

    // Lane channel of the value at offset in voice group k.
    static float LaneOf(CInstVoicesToPoly* voices, int k, int offset, int channel)
    {
        float value;
        std::memcpy(&value, BlockOf(voices, k) + offset + 4 * channel, sizeof value);
        return value;
    }
    static DWORD BitsOf(CInstVoicesToPoly* voices, int k, int offset, int channel)
    {
        DWORD bits;
        std::memcpy(&bits, BlockOf(voices, k) + offset + 4 * channel, sizeof bits);
        return bits;
    }
    static BYTE* BlockOf(CInstVoicesToPoly* voices, int k)
    {
        return voices->GetProcessList().GetActive(k)->GetData().GetBuffer();
    }

    CRecordingVoices source;
};

} // namespace qmtest
