#pragma once

// A host's check of the texts a plug-in writes into host buffers. Each
// opcode that answers with a text, or with a record holding texts, gets a
// buffer far larger than VST 2 hosts size it for, filled with a guard
// pattern; any byte past the opcode's limit that changes, and any text
// without its zero inside its limit, is a fault. A host that sizes its
// buffers exactly would have had its memory overwritten there.

#include "platform/vst/AEffect.h"

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace qmtest {

// The opcodes that answer with a text in the host's buffer at ptr, and the
// bytes VST 2 hosts give them, the terminating zero included.
struct VstTextOpcode {
    VstInt32 opcode;
    const char* name;
    std::size_t limit;
};
inline constexpr VstTextOpcode kVstTextOpcodes[] = {
    {effGetProgramName, "effGetProgramName", kVstMaxProgNameLen},
    {effGetParamLabel, "effGetParamLabel", kVstMaxParamStrLen},
    {effGetParamDisplay, "effGetParamDisplay", kVstMaxParamStrLen},
    {effGetParamName, "effGetParamName", kVstMaxParamStrLen},
    {effGetProgramNameIndexed, "effGetProgramNameIndexed", kVstMaxProgNameLen},
    {effGetEffectName, "effGetEffectName", kVstMaxEffectNameLen},
    {effGetVendorString, "effGetVendorString", kVstMaxVendorStrLen},
    {effGetProductString, "effGetProductString", kVstMaxProductStrLen},
};

// The opcodes that would answer with a text or a record of texts in the
// host's buffer but that these plug-ins do not answer: no byte may change.
inline constexpr VstTextOpcode kVstUnansweredTextOpcodes[] = {
    {effGetErrorText, "effGetErrorText", 0},
    {effGetMidiProgramName, "effGetMidiProgramName", 0},
    {effGetCurrentMidiProgram, "effGetCurrentMidiProgram", 0},
    {effGetMidiProgramCategory, "effGetMidiProgramCategory", 0},
    {effGetMidiKeyName, "effGetMidiKeyName", 0},
    {effShellGetNextPlugin, "effShellGetNextPlugin", 0},
};

inline const VstTextOpcode& VstTextOpcodeOf(VstInt32 opcode)
{
    for (const VstTextOpcode& op : kVstTextOpcodes)
        if (op.opcode == opcode)
            return op;
    throw std::invalid_argument("not a text opcode: " + std::to_string(opcode));
}

// What one call wrote: its text (empty when it wrote nothing), whether it
// wrote at all, and what it did wrong (empty when nothing).
struct VstTextAnswer {
    VstIntPtr result = 0;
    std::string text;
    bool written = false;
    std::string fault;
};

class VstTextProbe {
public:
    static constexpr std::size_t kBufferSize = 1024;

    explicit VstTextProbe(AEffect* effect) : m_effect(effect) {}

    // One text opcode for one index (a program, a parameter); the indexed
    // program name asks with category -1.
    VstTextAnswer Ask(const VstTextOpcode& op, VstInt32 index = 0) const
    {
        std::vector<unsigned char> buffer = Guarded();
        VstTextAnswer answer;
        answer.result = Dispatch(op.opcode, index, op.opcode == effGetProgramNameIndexed ? -1 : 0, buffer.data());
        const std::size_t changed = FirstChanged(buffer, 0);
        answer.written = changed < kBufferSize;
        const std::size_t beyond = FirstChanged(buffer, op.limit);
        if (beyond < kBufferSize) {
            answer.fault = Describe(op.name, index) + " changed byte " + std::to_string(beyond) + " of a buffer of "
                           + std::to_string(op.limit);
        } else if (answer.written && std::memchr(buffer.data(), 0, op.limit) == nullptr) {
            answer.fault = Describe(op.name, index) + " left no zero within " + std::to_string(op.limit) + " bytes";
        }
        if (answer.written && answer.fault.empty())
            answer.text = reinterpret_cast<const char*>(buffer.data());
        return answer;
    }

    // The pin records of the inputs or outputs and the parameter records,
    // for one index: the record's size is the limit, and each of its text
    // fields must hold its zero. Text is the record's label.
    VstTextAnswer AskPin(bool input, VstInt32 index) const
    {
        return AskRecord<VstPinProperties>(
            input ? effGetInputProperties : effGetOutputProperties,
            input ? "effGetInputProperties" : "effGetOutputProperties", index,
            [](const VstPinProperties& p) { return Terminated(p.label) && Terminated(p.shortLabel); });
    }
    VstTextAnswer AskParameterProperties(VstInt32 index) const
    {
        return AskRecord<VstParameterProperties>(
            effGetParameterProperties, "effGetParameterProperties", index, [](const VstParameterProperties& p) {
                return Terminated(p.label) && Terminated(p.shortLabel) && Terminated(p.categoryLabel);
            });
    }

    // Every text opcode for every program, parameter and pin the effect
    // declares, and the unanswered ones: the faults found, one line each.
    std::vector<std::string> Faults() const
    {
        std::vector<std::string> faults;
        const auto note = [&](const VstTextAnswer& answer) {
            if (!answer.fault.empty())
                faults.push_back(answer.fault);
        };
        for (const VstTextOpcode& op : kVstTextOpcodes) {
            const bool perProgram = op.opcode == effGetProgramNameIndexed;
            const bool perParameter =
                op.opcode == effGetParamLabel || op.opcode == effGetParamDisplay || op.opcode == effGetParamName;
            const VstInt32 count = perProgram ? m_effect->numPrograms : perParameter ? m_effect->numParams : 1;
            for (VstInt32 i = 0; i < count; ++i)
                note(Ask(op, i));
        }
        for (const VstTextOpcode& op : kVstUnansweredTextOpcodes)
            note(Ask(op));
        for (VstInt32 i = 0; i < m_effect->numParams; ++i)
            note(AskParameterProperties(i));
        for (VstInt32 i = 0; i < m_effect->numInputs; ++i)
            note(AskPin(true, i));
        for (VstInt32 i = 0; i < m_effect->numOutputs; ++i)
            note(AskPin(false, i));
        return faults;
    }

private:
    static unsigned char Guard(std::size_t i) { return static_cast<unsigned char>(0xA0 + i % 31); }

    static std::vector<unsigned char> Guarded()
    {
        std::vector<unsigned char> buffer(kBufferSize);
        for (std::size_t i = 0; i < kBufferSize; ++i)
            buffer[i] = Guard(i);
        return buffer;
    }

    static std::size_t FirstChanged(const std::vector<unsigned char>& buffer, std::size_t from)
    {
        for (std::size_t i = from; i < kBufferSize; ++i)
            if (buffer[i] != Guard(i))
                return i;
        return kBufferSize;
    }

    template <std::size_t N>
    static bool Terminated(const char (&field)[N])
    {
        return std::memchr(field, 0, N) != nullptr;
    }

    template <class Record, class FieldsTerminated>
    VstTextAnswer AskRecord(VstInt32 opcode, const char* name, VstInt32 index, FieldsTerminated terminated) const
    {
        std::vector<unsigned char> buffer = Guarded();
        VstTextAnswer answer;
        answer.result = Dispatch(opcode, index, 0, buffer.data());
        answer.written = FirstChanged(buffer, 0) < kBufferSize;
        const std::size_t beyond = FirstChanged(buffer, sizeof(Record));
        Record record;
        std::memcpy(&record, buffer.data(), sizeof record);
        if (beyond < kBufferSize) {
            answer.fault = Describe(name, index) + " changed byte " + std::to_string(beyond) + " past its record of "
                           + std::to_string(sizeof(Record));
        } else if (answer.result != 0 && !terminated(record)) {
            answer.fault = Describe(name, index) + " left a text field without its zero";
        }
        if (answer.result != 0 && answer.fault.empty())
            answer.text = record.label;
        return answer;
    }

    static std::string Describe(const char* name, VstInt32 index)
    {
        return std::string(name) + " (index " + std::to_string(index) + ")";
    }

    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr) const
    {
        return m_effect->dispatcher(m_effect, opcode, index, value, ptr, 0.0f);
    }

    AEffect* m_effect;
};

} // namespace qmtest
