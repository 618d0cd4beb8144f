#pragma once

// CInstBusEnd: opens a Bus connection into named outputs. Input 0 takes the
// item names as one list text, input 1 the bus; the bus end keeps one
// output per name, typed by what it feeds, and answers a pull on output i
// by asking the bus for item i by name. For stream outputs it owns a data
// area (32 bytes of scratch, then 32 bytes per stream output, room for four
// double lanes) and emits the code that copies each bus item into its
// output's slot, in the output's precision. A bus trigger of a name leaves
// on the outputs of that name, once per wave.

#include "components/data/wireless/InstBusBase.h"

#include <array>
#include <memory>
#include <vector>

class CInstBusEnd : public CInstBusBase {
public:
    static constexpr short kTypeId = 200;

    CInstBusEnd(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstBusEnd() override;

    CString GetName() override { return "Bus End"; }
    CString GetDescription() override { return "Opens a bus into named outputs"; }
    // The output count (one byte) and the width; the names are read again
    // from input 0 when the bus end is initialised.
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void Initialise() override;
    RectF GetRect(float zoom) override;
    void OnOutputLinksChanged(short index) override;
    void DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value) override;
    // Parked outputs move to the new edge too.
    void Resize(float width, float height) override;

    // ---- Stream data ----------------------------------------------------------------
    void R2L_AllocateOffsets(int id, int& offset, short index) override;
    void R2L_Compile(int id, int stage, BYTE* code, int& position, short index) override;
    void R2L_InitSound(int id, CPolyInitInfo* info, short index) override;
    void R2L_InitData(int id, CMonoSoundProcess* process, short index) override;
    int R2L_GetOffset(int id, short index) override;

    // ---- Value pulls: the bus item of output i's name --------------------------------
    bool R2L_GetBoolean(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    RectF* R2L_GetArea(int id, short index) override;
    Gdiplus::Color* R2L_GetColor(int id, short index) override;
    Gdiplus::Pen* R2L_GetPen(int id, float scale, short index) override;
    IntArray* R2L_GetIntArray(int id, short index) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    StringArray* R2L_GetStringArray(int id, short index) override;
    Gdiplus::ColorMatrix* R2L_GetColorMatrix(int id, short index) override;
    void R2L_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short index) override;
    void R2L_SetInOutType(int id, int type, short index) override;

    // ---- Pushes and questions ----------------------------------------------------------
    // Input 0: the names changed (one rebuild of the sound processes, however
    // many stream outputs); input 1: the bus was triggered.
    void L2R_TriggerId(int id, short index) override;
    void L2R_BusTriggerId(const CString& name, int id, short index) override;
    void L2R_BusReLink(const CString& name, int id, short index) override;
    void L2R_BusOffsetChange(const CString& name, int id, CInst* component, short index) override;
    int L2R_BusGetInputType(const CString& name, int id, short index) override;
    bool L2R_StreamIsActive(int id, short index) override;
    void L2R_BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set, short index) override;

    std::size_t GetReserveCount() const { return m_reserve.size(); }
    int GetBaseOffset() const { return m_baseOffset; }

private:
    // The names, and no trigger seen for any of them.
    void Parse() override;
    void SyncPins();
    void TrimPins();
    void LabelPins();
    // The names read again and the pins made to follow them.
    void UpdatePins();
    // Output i's type from what it feeds; an unlinked float stream output
    // asks the bus for a Stream item, a stream type asks for its own.
    void TypeFromLinks(std::size_t item, bool label);
    CConnectorIn* Bus() const { return GetInput(1); }
    // The name of item output index, or null beyond the names.
    const CString* NameOf(short index);

    std::vector<int> m_lastTriggerIds; // per name
    // Per output, the wave each stage last compiled: a second consumer of
    // the output in the same wave finds its copy already emitted.
    std::vector<std::array<int, 4>> m_compileIds;
    std::vector<std::unique_ptr<CConnectorOut>> m_reserve; // parked outputs, front first
    int m_baseOffset = 0;
    int m_lastAllocationId = -1;
    int m_lastTypeRequestId = -1;
    int m_lastActiveId = -1;
    bool m_active = false;
};
