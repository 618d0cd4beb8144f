#pragma once

// A component with connectors of the test's choosing: it answers pulls with
// values the test sets and records what reaches its inputs (triggers, MIDI,
// the voice protocol and timed events), so that a test can drive a
// component from one probe and watch it from another.

#include "model/TimedEventMIDI.h"
#include "engine/TimedEventValue.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"
#include "model/MidiMessage.h"
#include "sound/Voices.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qmtest {

// One voice call as the probe saw it: "new 1 60 100 0" is kind, voice,
// note, velocity and tag. Voice ids are numbered from 1 in the order the
// probe first saw them, since the components' counters serve the process.
struct CVoiceCall {
    const char* kind;
    int voice, note;
    float velocity;
    int tag;
};

class CMidiProbe : public CInst {
public:
    static constexpr short kTypeId = 9991; // no symbol: the connectors are the test's
    CMidiProbe(CInstCustom* parent, const std::vector<int>& outputs, const std::vector<int>& inputs)
        : CInst(kTypeId, nullptr, parent, 0, 0)
    {
        for (int type : outputs)
            AddOutput(std::make_unique<CConnectorOut>(this, GetOutputCount(), 0, 0))->SetType(type);
        for (int type : inputs)
            AddInput(std::make_unique<CConnectorIn>(this, GetInputCount(), 0, 0))->SetType(type);
        ints.resize(outputs.size());
        strings.resize(outputs.size());
        arrays.resize(outputs.size());
    }

    int R2L_GetInt(int, short index) override { return ints[static_cast<std::size_t>(index)]; }
    float R2L_GetFloat(int, short index) override { return static_cast<float>(ints[static_cast<std::size_t>(index)]); }
    bool R2L_GetBoolean(int, short index) override { return ints[static_cast<std::size_t>(index)] != 0; }
    CString R2L_GetString(int, short index) override { return strings[static_cast<std::size_t>(index)]; }
    IntArray* R2L_GetIntArray(int, short index) override
    {
        IntArray& array = arrays[static_cast<std::size_t>(index)];
        return array.empty() ? nullptr : &array;
    }

    void L2R_TriggerId(int id, short index) override
    {
        std::lock_guard<std::mutex> guard(lock);
        triggers.emplace_back(id, index);
        if (onTrigger)
            onTrigger(index);
    }
    void T_Event(CTimedEventBase* event, short index) override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (auto* timedMidi = dynamic_cast<CTimedEventMIDI*>(event))
            midi.push_back(timedMidi->m_message);
        if (auto* value = dynamic_cast<CTimedEventValue*>(event))
            values.push_back(value->m_rubyValue[0]);
        eventInputs.push_back(index);
    }
    void L2R_Midi(int id, const CMidiMessage& message, short index) override
    {
        std::lock_guard<std::mutex> guard(lock);
        midi.push_back(message);
        midiIds.push_back(id);
        midiInputs.push_back(index);
    }
    void L2R_VoiceNew(int, int voice, int note, float velocity, int tag, IVoices* source, short) override
    {
        owner = source;
        voices.push_back({"new", voice, note, velocity, tag});
    }
    void L2R_VoiceAttack(int, int voice, int note, float velocity, int tag, short) override
    {
        voices.push_back({"attack", voice, note, velocity, tag});
    }
    void L2R_VoiceUpdate(int, int voice, int note, float velocity, int tag, short) override
    {
        voices.push_back({"update", voice, note, velocity, tag});
    }
    void L2R_VoiceRelease(int, int voice, int note, float velocity, int tag, short) override
    {
        voices.push_back({"release", voice, note, velocity, tag});
    }

    std::vector<CMidiMessage> Midi()
    {
        std::lock_guard<std::mutex> guard(lock);
        return midi;
    }
    // The inputs that were triggered, in order.
    std::vector<short> TriggeredInputs()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<short> inputs;
        for (const auto& trigger : triggers)
            inputs.push_back(trigger.second);
        return inputs;
    }
    std::vector<std::string> TakeVoices()
    {
        std::vector<std::string> taken;
        for (const CVoiceCall& call : voices) {
            auto [number, added] = voiceNumbers.try_emplace(call.voice, static_cast<int>(voiceNumbers.size()) + 1);
            taken.push_back(std::string(call.kind) + " " + std::to_string(number->second) + " "
                            + std::to_string(call.note) + " " + std::to_string(static_cast<int>(call.velocity)) + " "
                            + std::to_string(call.tag));
        }
        voices.clear();
        return taken;
    }
    // The component's own id of the voice the probe numbered n.
    int VoiceId(int n) const
    {
        for (const auto& [id, number] : voiceNumbers)
            if (number == n)
                return id;
        return -1;
    }

    std::vector<int> ints;
    std::vector<CString> strings;
    std::vector<IntArray> arrays;
    std::function<void(short)> onTrigger;

    std::mutex lock;
    std::vector<std::pair<int, short>> triggers;
    std::vector<CMidiMessage> midi;
    std::vector<int> midiIds;
    std::vector<short> midiInputs;
    std::vector<DWORD> values;      // the Ruby values of value events
    std::vector<short> eventInputs; // the inputs timed events arrived at
    std::vector<CVoiceCall> voices;
    std::map<int, int> voiceNumbers;
    IVoices* owner = nullptr;
};

} // namespace qmtest
