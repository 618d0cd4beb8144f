#pragma once

// CInstStreamVstInput (type 207): the host's input channels as mono
// streams. Its code reads one sample of every host input buffer per call
// and stores it in all four lanes of its outputs; the values it reads
// (channel count, indices, buffers, output offsets) are members reached by
// absolute address and rewritten for every block.

#include "sound/InstStreamBase.h"

class CInstStreamVstInput : public CInstStreamBase {
public:
    static constexpr short kTypeId = 207;
    static constexpr int kMaxChannels = 64;
    static const char* const kTemplateKey;
    static const char* const kTemplateText;

    CInstStreamVstInput(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstStreamVstInput() override;

    CString GetName() override { return "VST Input"; }
    CString GetDescription() override { return "Audio from the plug-in's host inputs"; }
    void AttachLinks() override;
    void OnRemoved() override;
    void OnInserted() override;

    // A new Mono output, or null without an engine.
    CConnectorOut* AddOutputChannel();
    // Prepares one block: the channels to read (the outputs, at most 64 and
    // at most the channel limit when that is 0 or more) and their offsets.
    void SetHostBuffers(float** buffers, int start, int count);
    void SetChannelLimit(int limit) { m_channelLimit = limit; }

    int GetChannelCount() const { return m_channelCount; }

private:
    int m_channelCount = 0;
    int m_channelLimit = -1;
    int m_currentIndex = 0;
    int m_lastIndex = 0;
    float** m_hostBuffers = nullptr;
    int m_outputOffsets[kMaxChannels] = {};
};
