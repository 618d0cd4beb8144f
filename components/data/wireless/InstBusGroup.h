#pragma once

// CInstBusGroup: bundles named values into one Bus connection. Input 0
// takes the item names as one list text; the group keeps one item input
// per name after it, and its output carries them all. Whatever sits
// downstream asks for an item by name and is answered from the first item
// input of that name; a trigger on an item input leaves as a bus trigger
// named by it. Stream items take part in the sound processes through the
// bus forms of the stream operations.

#include "components/data/wireless/InstBusBase.h"

#include <memory>
#include <vector>

class CInstBusGroup : public CInstBusBase {
public:
    static constexpr short kTypeId = 134;

    CInstBusGroup(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstBusGroup() override;

    CString GetName() override { return "Bus"; }
    CString GetDescription() override { return "Bundles named values into one bus"; }
    // The item input count (one byte) and the width; the names are read
    // again from input 0 when the group is initialised.
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void Initialise() override;
    RectF GetRect(float zoom) override;
    void OnInputLinksChanged(short index) override;
    void OnOutputLinksChanged(short index) override;
    // Past the live inputs: the parked ones, in reserve order.
    CConnectorIn* GetInputConnector(int index) override;
    void DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value) override;

    // ---- Bus operations by item name --------------------------------------------
    void R2L_BusAllocateOffsets(const CString& name, int id, int& offset, short index) override;
    void R2L_BusCompile(const CString& name, int id, int stage, BYTE* code, int& position, short index) override;
    void R2L_BusInitData(const CString& name, int id, CMonoSoundProcess* process, short index) override;
    void R2L_BusInitSound(const CString& name, int id, CPolyInitInfo* info, short index) override;
    int R2L_BusGetOffset(const CString& name, int id, short index) override;
    float R2L_BusGetFloat(const CString& name, int id, short index) override;
    int R2L_BusGetInt(const CString& name, int id, short index) override;
    CString R2L_BusGetString(const CString& name, int id, short index) override;
    RectF* R2L_BusGetArea(const CString& name, int id, short index) override;
    Gdiplus::Color* R2L_BusGetColor(const CString& name, int id, short index) override;
    Gdiplus::Pen* R2L_BusGetPen(const CString& name, int id, float scale, short index) override;
    IntArray* R2L_BusGetIntArray(const CString& name, int id, short index) override;
    FloatArray* R2L_BusGetFloatArray(const CString& name, int id, short index) override;
    StringArray* R2L_BusGetStringArray(const CString& name, int id, short index) override;
    void R2L_BusSetInOutType(const CString& name, int id, int type, short index) override;
    Gdiplus::ColorMatrix* R2L_BusGetColorMatrix(const CString& name, int id, short index) override;
    void R2L_BusGetNames(int id, StringArray& names, short index) override;
    void R2L_BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set, short index) override;

    // ---- Pushes -------------------------------------------------------------------
    // Input 0: the names changed; an item input: a bus trigger of its name.
    void L2R_TriggerId(int id, short index) override;
    void L2R_ReLink(int id, short index) override;
    void L2R_OffsetChange(int id, CInst* component, short index) override;
    bool L2R_StreamIsActive(int id, short index) override;
    void L2R_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short index) override;

    std::size_t GetReserveCount() const { return m_reserve.size(); }

private:
    void SyncPins();
    void TrimPins();
    void LabelPins();
    // The names read again and the pins made to follow them.
    void UpdatePins();
    // The item inputs (index 1 on) whose name equals name, in list order;
    // every item for an empty name when emptyMeansAll.
    std::vector<CConnectorIn*> ItemsNamed(const CString& name, bool emptyMeansAll);
    CConnectorIn* FirstItemNamed(const CString& name);

    std::vector<std::unique_ptr<CConnectorIn>> m_reserve; // parked item inputs, front first
    std::vector<bool> m_initMarks;                        // one per input while an item-wise pass runs
    int m_lastItemPassId = -1;
    int m_lastReLinkId = -1;
};
