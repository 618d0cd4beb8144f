#pragma once

// The stereo stream components. CInstStreamDirectSoundIn (types 500 and
// 552) turns the stream's input into two mono streams through its
// generated code; CInstStreamDirectSoundOut (types 169 and 487) is an audio
// output that collects two mono streams for the stream's output. Their
// options are the stream library's input or output devices; choosing one
// asks the engine to run the stream (DirectSoundHost.h).
//
// Threads: the GUI thread; ReceiveInput, CopyOutputs and FetchOutput run on
// the stream's thread while the engine holds EngineMutex.

#include "asm/AsmCode.h"
#include "sound/AudioOutputProcessing.h"
#include "sound/devices/DeviceInputCode.h"
#include "sound/devices/DriverBlockOutput.h"
#include "sound/devices/InstOptionSelector.h"

#include <memory>
#include <vector>

// What both share: the device list with its ids and the colours.
class CInstStreamDirectSoundBase : public CInstOptionSelector {
public:
    static constexpr int kBufferFloats = 16384; // interleaved stereo

    CInstStreamDirectSoundBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, bool input);

    void DetachLinks() override;
    void AttachLinks() override;
    CString GetEmptyText() override { return "<no devices>"; }
    int GetVisibleRows() override;

    // The device id of the chosen option; -1 without one.
    int GetSelectedDeviceId() const;
    // Used by the engine when it stops the stream and resets the selectors.
    virtual void DeselectDevice();
    const std::vector<int>& GetDeviceIds() const { return m_deviceIds; }

protected:
    bool IsListedIndex(int index) const { return index >= 0 && index < static_cast<int>(m_options.size()); }
    std::vector<int> m_deviceIds;
    std::vector<float> m_buffer;
};

class CInstStreamDirectSoundIn : public CInstStreamDirectSoundBase {
public:
    static constexpr short kTypeId = 500;
    static const char* const kTemplateKey;
    static const char* const kTemplateText;

    CInstStreamDirectSoundIn(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstStreamDirectSoundIn() override;

    CString GetName() override { return "DirectSound In"; }
    CString GetDescription() override { return "Stereo audio from a sound card's input"; }
    void OnRemoved() override;
    void OnInserted() override;
    void OnOutputLinksChanged(short /*index*/) override {}
    void R2L_AllocateOffsets(int id, int& offset, short index) override;
    void R2L_Compile(int id, int stage, BYTE* code, int& position, short index) override;
    void R2L_InitData(int id, CMonoSoundProcess* process, short index) override;
    int R2L_GetOffset(int id, short index) override;
    void SelectOption(int index, int byUser) override;
    void DeselectOption(int index) override;
    void DeselectDevice() override;

    // One stream buffer of interleaved 16-bit stereo samples.
    void ReceiveInput(const short* samples, int frames);
    CAsmCode* GetCode() const { return m_code.Get(); }

private:
    CDeviceInputCode m_code;
    int m_allocateId = -1;
    std::vector<int> m_outputOffsets;
    int m_counter = 0;
};

class CInstStreamDirectSoundOut : public CInstStreamDirectSoundBase, public IAudioOutputProcessing {
public:
    static constexpr short kTypeId = 169;

    CInstStreamDirectSoundOut(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstStreamDirectSoundOut() override;

    using IAudioOutputProcessing::GetSoundProcess;
    CString GetName() override { return "DirectSound Out"; }
    CString GetDescription() override { return "Stereo audio to a sound card's output"; }
    void OnRemoved() override;
    void OnInserted() override;
    void Initialise() override;
    CString R2L_GetString(int id, short index) override;
    void L2R_ReLink(int id, short index) override;
    void L2R_UpdateStreamType(int id, short index) override;
    bool L2R_StreamIsActive(int /*id*/, short /*index*/) override { return GetSelectedIndex() >= 0; }
    void SelectOption(int index, int byUser) override;
    void DeselectOption(int index) override;

    CInst* GetComponent() override { return this; }
    void BuildCode(int generation) override;
    void Compile() override;
    void CopyOutputs(int position, int channels) override;

    // The block's samples as 16 bits, clipped at full scale.
    void FetchOutput(short* samples, int frames);
    // The scheduler's side of one stream block into the samples.
    IDriverBlockOutput& GetDriverBlock(short* samples);

private:
    class CDriverBlock : public IDriverBlockOutput {
    public:
        explicit CDriverBlock(CInstStreamDirectSoundOut& owner) : m_owner(owner) {}
        bool IsCompiled() const override { return m_owner.IsCompiled(); }
        void WriteSilence(int count) override;
        void RenderSamples(int first, int count) override;
        void CopyToDriver(int count) override;
        short* m_samples = nullptr;

    private:
        CInstStreamDirectSoundOut& m_owner;
    };

    void FireCodeOutput(int id);

    const float* m_left = nullptr;
    const float* m_right = nullptr;
    CDriverBlock m_block{*this};
};
