#pragma once

// A small preset schematic: an engine on a manual clock with a recording
// plug-in, the preset manager and preset components made by the factory in
// its root module, value sources whose outputs feed their inputs, and
// recorders of the triggers their outputs send.

#include "engine/PluginInterface.h"
#include "engine/Synth.h"
#include "engine/presets/InstPresetFloat.h"
#include "engine/presets/InstPresetFloatArray.h"
#include "engine/presets/InstPresetManager.h"
#include "engine/presets/InstPresetString.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qmtest {

using PresetLog = std::vector<std::string>;

// The plug-in side of the engine: what the components ask of the host.
struct PresetHostPlugin : IVstPlugin, SynthOwnerInterface {
    PresetLog log;
    int version = 0;
    int mutes = 0;
    int GetVendorVersion() override { return version; }
    void MuteOutput() override { ++mutes; }
    void UnmuteOutput() override {}
    void UpdateDisplay() override {}
    void ResizeEditor(int, int) override {}
    void BeginEndParameterEdit(int index, bool begin) override
    {
        log.push_back("edit " + std::to_string(index) + (begin ? " begin" : " end"));
    }
    void SetParameterAutomated(int index, float value) override
    {
        log.push_back("automate " + std::to_string(index) + " " + std::to_string(value));
    }
    void SendMidi(const CMidiMessage&) override {}
    void SetInitialDelay(int) override {}
    void OnModifiedChanged(bool) override {}
};

// One output of each value type a preset input takes, answering the value
// the test sets; Fire sends a trigger from one of them.
class CValueSource : public CInst {
public:
    enum Output { Int, Float, String, Boolean, Trigger, Floats, Count };

    CValueSource(CSynth* synth, CInstCustom* parent) : CInst(0, synth, parent, 0, 0)
    {
        const int types[Count] = {ctInt, ctFloat, ctString, ctBoolean, ctTrigger, ctFloatArray};
        for (int i = 0; i < Count; ++i)
            AddOutput(std::make_unique<CConnectorOut>(this, i, 0, 0))->SetType(types[i]);
    }
    int R2L_GetInt(int, short) override { return intValue; }
    float R2L_GetFloat(int, short) override { return floatValue; }
    CString R2L_GetString(int, short) override { return stringValue; }
    bool R2L_GetBoolean(int, short) override { return booleanValue; }
    FloatArray* R2L_GetFloatArray(int, short) override { return &floats; }

    void Fire(int output) { GetOutput(output)->Trigger(NewTriggerId()); }

    int intValue = 0;
    float floatValue = 0.0f;
    CString stringValue;
    bool booleanValue = false;
    FloatArray floats;
};

// Records every trigger that reaches one of its inputs, by the number the
// test gave the link.
class CTriggerRecorder : public CInst {
public:
    static constexpr int kInputs = 12;

    CTriggerRecorder(CSynth* synth, CInstCustom* parent) : CInst(0, synth, parent, 0, 0)
    {
        for (int i = 0; i < kInputs; ++i)
            AddInput(std::make_unique<CConnectorIn>(this, i, 0, 0))->SetType(ctTrigger);
    }
    void L2R_TriggerId(int, short index) override { received.push_back(index); }

    std::vector<int> received;
};

class PresetTest : public ::testing::Test {
protected:
    PresetTest() { engine.SetPluginInterface(&plugin); }

    CInstCustom& Root() { return *engine.GetRootModule(); }

    template <class T>
    T* Make(short typeId = T::kTypeId)
    {
        CInst* made = Root().GetContents().AddComponent(Root().CreateComponent(typeId, &engine, 10, 10));
        return dynamic_cast<T*>(made);
    }
    CValueSource* Source()
    {
        return static_cast<CValueSource*>(
            Root().GetContents().AddComponent(std::make_unique<CValueSource>(&engine, &Root())));
    }
    CTriggerRecorder* Recorder()
    {
        return static_cast<CTriggerRecorder*>(
            Root().GetContents().AddComponent(std::make_unique<CTriggerRecorder>(&engine, &Root())));
    }
    void Link(CInst* from, int output, CInst* to, int input)
    {
        ASSERT_NE(Root().CreateLink(from, to, output, input), nullptr);
    }
    // A recorder input r gets the trigger of each output listed, in order.
    CTriggerRecorder* Record(CInst* component, std::initializer_list<int> outputs)
    {
        CTriggerRecorder* recorder = Recorder();
        for (int output : outputs)
            Link(component, output, recorder, output);
        return recorder;
    }

    // The manager with count programs, its preset output linked to each
    // component given (in that order).
    CInstPresetManager* Manager(int programs, std::initializer_list<CInst*> components)
    {
        CInstPresetManager* manager = Make<CInstPresetManager>();
        for (CInst* component : components)
            Link(manager, 0, component, 0);
        SetProgramCount(manager, programs);
        return manager;
    }
    // Through input 0, as a schematic sets it.
    void SetProgramCount(CInstPresetManager* manager, int programs)
    {
        if (!m_counts.count(manager)) {
            m_counts[manager] = Source();
            Link(m_counts[manager], CValueSource::Int, manager, 0);
        }
        m_counts[manager]->intValue = programs;
        manager->L2R_TriggerId(engine.NewRunTimeId(), 0);
    }
    // A float's value through its input 1, as a knob sets it.
    void Turn(CInstPresetFloat* component, float value)
    {
        CValueSource*& source = m_knobs[component];
        if (!source) {
            source = Source();
            Link(source, CValueSource::Float, component, 1);
        }
        source->floatValue = value;
        source->Fire(CValueSource::Float);
    }

    std::vector<BYTE> Chunk(CInstPresetManager* manager, bool single)
    {
        void* data = nullptr;
        const int length = manager->GetChunk(&data, single);
        const auto* bytes = static_cast<const BYTE*>(data);
        return std::vector<BYTE>(bytes, bytes + length);
    }

    PresetHostPlugin plugin;
    CManualClock clock{1000};
    CSynth engine{&plugin, clock};

private:
    std::map<CInst*, CValueSource*> m_counts;
    std::map<CInst*, CValueSource*> m_knobs;
};

} // namespace qmtest
