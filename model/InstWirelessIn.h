#pragma once

// CInstWirelessIn: a wireless receiver. Its channel is the type of its
// output 0 and its label; the transmitters on its channel above it list it
// and it lists them.
//
// A pull on its output is answered from input 0 of its transmitters:
// numbers summed, texts joined, arrays summed element-wise, everything else
// from the first transmitter. On a stream channel one transmitter's slot
// stands in for the receiver; with several the receiver owns a slot and
// emits the code that adds their values into it.

#include "model/Inst.h"
#include "model/WirelessRelays.h"

#include <array>
#include <map>
#include <memory>

class CInstWirelessOut;

class CInstWirelessIn : public CInst {
public:
    static constexpr short kTypeId = 402;

    CInstWirelessIn(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstWirelessIn() override;

    // Output type, flags and the order index (from file version 58).
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    CInst* Duplicate(CInstCustom* target) override;
    void OnRemoved() override;
    void OnInserted() override;
    void InitialiseNoRedraw() override;
    bool IsWirelessIn() override { return true; }

    // ---- Output type -------------------------------------------------------------
    void OnOutputLinksChanged(short index) override;
    void SetOutputType(short index, int type) override;
    bool IsOutputTemplate(short index) override;
    bool IsOutputStream(short index) override;
    bool IsOutputStreamBool(short index) override;
    bool IsOutputStreamDouble(short index) override;
    bool CanChangeOutputType(short /*index*/) override { return true; }
    std::vector<int> GetAllowedOutputTypes(short index) override;
    void R2L_SetInOutType(int id, int type, short index) override;

    int GetChannelType();
    bool Matches(CInstWirelessOut* transmitter);
    bool MatchesChannel(int type, const CString& label);
    // While a schematic loads the transmitter's stored path vouches for it;
    // otherwise it must be on the channel. True when it was taken.
    bool AddTransmitterIfMatching(CInstWirelessOut* transmitter);
    void RemoveTransmitter(CInstWirelessOut* transmitter);
    void AppendTransmitters(InstList& list);
    bool HasTransmitter() const { return !m_transmitters.empty(); }
    // Whether the user fixed the output's type, and the stream kind; an
    // undone type change gives back the flags it found.
    BYTE GetFlags() const { return m_flags; }
    void SetFlags(BYTE flags) { m_flags = flags; }
    short GetOrderIndex() const { return m_orderIndex; }
    void SetOrderIndex(short index) { m_orderIndex = index; }

    // ---- Pulls combined over the transmitters ------------------------------------
    float R2L_GetFloat(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    bool R2L_GetBoolean(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    IntArray* R2L_GetIntArray(int id, short index) override;
    StringArray* R2L_GetStringArray(int id, short index) override;
    float R2L_BusGetFloat(const CString& name, int id, short index) override;
    int R2L_BusGetInt(const CString& name, int id, short index) override;
    CString R2L_BusGetString(const CString& name, int id, short index) override;
    FloatArray* R2L_BusGetFloatArray(const CString& name, int id, short index) override;
    IntArray* R2L_BusGetIntArray(const CString& name, int id, short index) override;
    StringArray* R2L_BusGetStringArray(const CString& name, int id, short index) override;
    CWndArea* R2L_GetWndArea(int id, const RectF& area, float scale, short index) override;
    void R2L_SetCapture(int id, CLink* link, short index) override;

    // ---- Pulls from the first transmitter, or from each in turn -------------------
#define QM_R2L(name, result, base, module, input, output, link, ...)                                                   \
    QM_WIRELESS_IF(QM_WIRELESS_FIRST_, name, result R2L_##name QM_RELAY_INSTANCE_PARAMS(__VA_ARGS__) override;)        \
    QM_WIRELESS_IF(QM_WIRELESS_EVERY_, name, result R2L_##name QM_RELAY_INSTANCE_PARAMS(__VA_ARGS__) override;)
#define QM_L2R(...)
#define QM_SLOT(...)
#define QM_EVENT_SLOT
#include "model/RelayOperations.inc"

    // ---- Stream code: the single source's slot, or a mixing slot ------------------
    void R2L_AllocateOffsets(int id, int& offset, short index) override;
    int R2L_GetOffset(int id, short index) override;
    void R2L_Compile(int id, int stage, BYTE* code, int& position, short index) override;
    void R2L_InitData(int id, CMonoSoundProcess* process, short index) override;
    void R2L_InitSound(int id, CPolyInitInfo* info, short index) override;
    void R2L_BusAllocateOffsets(const CString& name, int id, int& offset, short index) override;
    int R2L_BusGetOffset(const CString& name, int id, short index) override;
    void R2L_BusCompile(const CString& name, int id, int stage, BYTE* code, int& position, short index) override;
    void R2L_BusInitData(const CString& name, int id, CMonoSoundProcess* process, short index) override;

private:
    // The mixing slot and its once-per-wave marks, and the cached combined
    // arrays; made with the first pull that finds two or more transmitters.
    struct CMixState {
        int allocationId = -1;
        int initId = -1; // shared by InitData and InitSound
        int offset = 0;
        int compileIds[4] = {-1, -1, -1, -1};
        std::unique_ptr<FloatArray> floats;
        std::unique_ptr<IntArray> ints;
        std::unique_ptr<StringArray> strings;
    };
    // The bus items' mixing slots.
    struct CBusState {
        int scratchOffset = 0;
        std::map<CString, int> offsets;
        CString lastInitName;
        int lastInitId = -1;
        int allocationId = -1;
        // Per item, the wave each stage last mixed it in.
        std::map<CString, std::array<int, 4>> compileIds;
    };

    CConnectorIn* Source(size_t i) const;
    bool IsStreamCapable();
    bool ActsAsFloatStream();
    bool ActsAsBooleanStream();
    bool ActsAsDoubleStream();
    CMixState& Mix();
    CBusState& Bus();
    void EmitMix(int type, int stage, BYTE* code, int& position, const std::vector<int>& sourceOffsets, int storeOffset,
                 int scratchOffset, bool storeEach);

    short m_createdTypeId;
    std::vector<CInstWirelessOut*> m_transmitters; // borrowed; each lists this receiver
    BYTE m_flags = 0;
    short m_orderIndex = 20000;
    std::unique_ptr<CMixState> m_mix;
    std::unique_ptr<CBusState> m_bus;
};
