// A small VST 2 effect built on the project's plug-in base, for testing the
// base and qmhost together: two inputs, two outputs, one parameter "Gain"
// (0.5 at start), no programs, unique id "abcd". Every output sample is the
// input times the gain plus the level of the held note: velocity / 127 from
// a note-on to its note-off, applied at the events' sample offsets.
//
// Built twice: exporting VSTPluginMain, and (QM_TEST_ENTRY_MAIN) main only.

#include "platform/vst/AudioEffectX.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class TestGain : public AudioEffectX {
public:
    explicit TestGain(audioMasterCallback host) : AudioEffectX(host, 0, 1)
    {
        setUniqueID(VstFourCC('a', 'b', 'c', 'd'));
        setNumInputs(2);
        setNumOutputs(2);
        canProcessReplacing();
        m_pending.reserve(256);
    }

    void setParameter(VstInt32 index, float value) override
    {
        if (index == 0)
            m_gain = value;
    }
    float getParameter(VstInt32 index) override { return index == 0 ? m_gain : 0.0f; }
    void getParameterName(VstInt32, char* text) override { VstCopyText(text, "Gain", kVstMaxParamStrLen); }
    void getParameterLabel(VstInt32, char* text) override { VstCopyText(text, "x", kVstMaxParamStrLen); }
    void getParameterDisplay(VstInt32, char* text) override { std::snprintf(text, kVstMaxParamStrLen, "%.3f", m_gain); }
    bool getEffectName(char* text) override
    {
        VstCopyText(text, "Quillmere Test Gain", kVstMaxEffectNameLen);
        return true;
    }
    bool getVendorString(char* text) override
    {
        VstCopyText(text, "Ostrelworks", kVstMaxVendorStrLen);
        return true;
    }
    VstInt32 getPlugCategory() override { return kPlugCategEffect; }
    VstInt32 canDo(char* text) override
    {
        if (text == nullptr)
            return -1;
        for (const char* yes : {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo"})
            if (std::strcmp(text, yes) == 0)
                return 1;
        return -1;
    }

    VstInt32 processEvents(VstEvents* events) override
    {
        for (VstInt32 i = 0; i < events->numEvents; ++i)
            if (events->events[i]->type == kVstMidiType && m_pending.size() < m_pending.capacity())
                m_pending.push_back(*reinterpret_cast<VstMidiEvent*>(events->events[i]));
        return 1;
    }

    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override
    {
        std::size_t next = 0;
        for (VstInt32 i = 0; i < frames; ++i) {
            for (; next < m_pending.size() && m_pending[next].deltaFrames <= i; ++next)
                Apply(m_pending[next]);
            for (int ch = 0; ch < 2; ++ch)
                outputs[ch][i] = inputs[ch][i] * m_gain + m_level;
        }
        m_pending.clear();
    }

private:
    void Apply(const VstMidiEvent& e)
    {
        const int status = static_cast<unsigned char>(e.midiData[0]) & 0xF0;
        const int velocity = static_cast<unsigned char>(e.midiData[2]);
        if (status == 0x90 && velocity > 0)
            m_level = velocity / 127.0f;
        else if (status == 0x80 || status == 0x90)
            m_level = 0.0f;
    }

    float m_gain = 0.5f;
    float m_level = 0.0f;
    std::vector<VstMidiEvent> m_pending; // this block's events, in offset order
};

} // namespace

#ifdef QM_TEST_ENTRY_MAIN
#define QM_TEST_ENTRY_NAME "main"
#else
#define QM_TEST_ENTRY_NAME "VSTPluginMain"
#endif

// A host answering 0 to the version question gets no effect.
extern "C" __attribute__((visibility("default"))) AEffect*
TestGainEntry(audioMasterCallback host) __asm__(QM_TEST_ENTRY_NAME);

AEffect* TestGainEntry(audioMasterCallback host)
{
    if (host == nullptr || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    return (new TestGain(host))->getAeffect();
}
