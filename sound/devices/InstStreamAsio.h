#pragma once

// The multichannel driver components. CInstStreamAsioIn (type 158) turns
// the driver's recorded input channels into mono streams through its
// generated code; CInstStreamAsioOut (type 160) is an audio output that
// collects mono streams into the driver's output channels. Both list the
// installed drivers (AsioHost.h) as their options; choosing one asks
// the engine to run it, and the two always show the same driver. Their
// connectors follow the driver's channel count; unlinked ones beyond it are
// kept aside as spares and come back in their old order, linked ones stay
// (typed Template, named "*not applicable") so that no link is lost.
//
// Threads: the GUI thread; ReceiveInput, CopyOutputs and FetchOutput run
// on the driver's thread while the engine holds EngineMutex.

#include "sound/AudioOutputProcessing.h"
#include "sound/devices/DeviceInputCode.h"
#include "sound/devices/DriverBlockOutput.h"
#include "sound/devices/InstOptionSelector.h"

#include "asm/AsmCode.h"

#include <memory>
#include <vector>

class CConnectorBase;

// The String output of the device output components: the crash report of
// generated code when there is one, "No audio code compiled" without a
// device, else each input's offset and the listings of both routines.
CString FormatDeviceOutputListing(CInst& component, IAudioOutputProcessing& output, int id, bool chosen);

// What both components share: the driver option list, the colours, the
// control-panel button and the channel update.
class CInstStreamAsioBase : public CInstOptionSelector {
public:
    static constexpr int kChannels = 32;
    static constexpr int kChannelFrames = 32768;

    CInstStreamAsioBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, bool optionsLeft);

    void DetachLinks() override;
    void AttachLinks() override;
    void DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value) override;
    void OnItemClick(CViewMouseEvent& event) override;
    CHitRecord* HitTestItem(const PointF& point) override;
    CString GetEmptyText() override { return "<no devices>"; }
    int GetVisibleRows() override;

    // Used by the engine after it opened a driver: marks the choice without
    // calling back, updates the channels and redraws.
    void SelectDevice(int index);
    // Used by the engine when it stops the driver and resets the selectors.
    virtual void DeselectDevice();
    bool HasDriverChosen() const { return GetSelectedIndex() >= 0; }

    // The connectors the driver's channels map to: outputs of the input
    // component, inputs of the output component.
    virtual int GetChannelConnectorCount() const = 0;
    // The channel update against the driver's count and channel names.
    void UpdateChannels();
    int GetSpareCount() const { return static_cast<int>(m_spareCount); }

protected:
    // The button's square relative to the component's position.
    RectF GetPanelButtonBox();
    virtual void OnPanelButton() = 0;
    // Connector list operations of the subclass's side.
    virtual int DriverChannelCount() = 0;
    virtual CString DriverChannelName(int channel) = 0;
    virtual CConnectorBase* ConnectorAt(int index) = 0;
    virtual void AddChannelConnector() = 0;
    virtual void RestoreSpare() = 0;
    virtual void TakeLastAsSpare() = 0;
    virtual void OnChannelsUpdated() {}
    void RenumberPin(CConnectorBase* connector, int index);
    bool m_outputsOnRight; // pins on the right edge (input component)

    std::size_t m_spareCount = 0;
};

class CInstStreamAsioIn : public CInstStreamAsioBase {
public:
    static constexpr short kTypeId = 158;
    static const char* const kTemplateKey;
    static const char* const kTemplateText;

    CInstStreamAsioIn(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstStreamAsioIn() override;

    CString GetName() override { return "ASIO In"; }
    CString GetDescription() override { return "Audio from the input channels of a multichannel driver"; }
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void OnRemoved() override;
    void OnInserted() override;
    void Initialise() override;
    void OnOutputLinksChanged(short index) override;
    void R2L_AllocateOffsets(int id, int& offset, short index) override;
    void R2L_Compile(int id, int stage, BYTE* code, int& position, short index) override;
    void R2L_InitData(int id, CMonoSoundProcess* process, short index) override;
    int R2L_GetOffset(int id, short index) override;
    void SelectOption(int index, int byUser) override;
    void DeselectOption(int index) override;

    void DeselectDevice() override;
    // The driver's block: copied to the start of the channel buffers.
    void ReceiveInput(float* const* buffers, int frames, int channels);
    int GetChannelConnectorCount() const override { return GetOutputCount(); }
    const float* GetChannelBuffer(int channel) const { return &m_buffers[std::size_t(channel) * kChannelFrames]; }
    CAsmCode* GetCode() const { return m_code.Get(); }

protected:
    void OnPanelButton() override;
    int DriverChannelCount() override;
    CString DriverChannelName(int channel) override;
    CConnectorBase* ConnectorAt(int index) override;
    void AddChannelConnector() override;
    void RestoreSpare() override;
    void TakeLastAsSpare() override;
    void OnChannelsUpdated() override;

private:
    CDeviceInputCode m_code;
    int m_allocateId = -1;
    std::vector<std::unique_ptr<CConnectorOut>> m_spares; // the most recent last
    int m_outsOffset = 0;
    int m_outputsByteSize = 32;
    int m_bufferSize = 512;
    int m_counter = 0;
    std::vector<float> m_buffers; // kChannels x kChannelFrames
};

class CInstStreamAsioOut : public CInstStreamAsioBase, public IAudioOutputProcessing {
public:
    static constexpr short kTypeId = 160;

    CInstStreamAsioOut(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstStreamAsioOut() override;

    using IAudioOutputProcessing::GetSoundProcess;
    CString GetName() override { return "ASIO Out"; }
    CString GetDescription() override { return "Audio to the output channels of a multichannel driver"; }
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void OnRemoved() override;
    void OnInserted() override;
    void Initialise() override;
    void OnInputLinksChanged(short index) override;
    CString R2L_GetString(int id, short index) override;
    void L2R_ReLink(int id, short index) override;
    void L2R_UpdateStreamType(int id, short index) override;
    bool L2R_StreamIsActive(int id, short index) override;
    void SelectOption(int index, int byUser) override;
    void DeselectOption(int index) override;

    CInst* GetComponent() override { return this; }
    void BuildCode(int generation) override;
    void Compile() override;
    void CopyOutputs(int position, int channels) override;

    // The engine's block: where the rendered channels go, and how many.
    void SetDriverOutputs(float* const* buffers, int channels);
    void FetchOutput(float* const* buffers, int channels, int frames);
    int GetChannelConnectorCount() const override { return GetInputCount(); }

    // The scheduler's side of one driver block, over the buffers of SetDriverOutputs.
    IDriverBlockOutput& GetDriverBlock() { return m_block; }

protected:
    void OnPanelButton() override;
    int DriverChannelCount() override;
    CString DriverChannelName(int channel) override;
    CConnectorBase* ConnectorAt(int index) override;
    void AddChannelConnector() override;
    void RestoreSpare() override;
    void TakeLastAsSpare() override;

private:
    class CDriverBlock : public IDriverBlockOutput {
    public:
        explicit CDriverBlock(CInstStreamAsioOut& owner) : m_owner(owner) {}
        bool IsCompiled() const override { return m_owner.IsCompiled(); }
        void WriteSilence(int count) override;
        void RenderSamples(int first, int count) override;
        void CopyToDriver(int count) override;

    private:
        CInstStreamAsioOut& m_owner;
    };

    void FireCodeOutput(int id);

    const float* m_lanes[kChannels] = {};
    std::vector<float> m_buffers; // kChannels x kChannelFrames
    std::vector<std::unique_ptr<CConnectorIn>> m_spares;
    float* const* m_driverOutputs = nullptr;
    int m_driverChannels = 0;
    CDriverBlock m_block{*this};
};
