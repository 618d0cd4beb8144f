#pragma once

// CConnectorIn: an input. It pulls over its links in list order and
// combines several links by its type (Int, Float, Boolean, String and the
// arrays); every other pull asks the first link only. Pushes arriving over
// a link are handed to the owner's L2R operation with this input's index.

#include "model/BlockPool.h"
#include "model/ConnectorBase.h"
#include "model/ConnectorStreamData.h"
#include "model/RelayTable.h"

#include <memory>

// The lists that hold an input's combined array values, and the slot of its
// summed stream data. Made when first needed.
struct CCombineState : CPooledObject<CCombineState> {
    int lastId = -1;
    int combinedOffset = 0;
    std::unique_ptr<FloatArray> floatSums;
    std::unique_ptr<IntArray> intSums;
    std::unique_ptr<StringArray> texts;
};

class CConnectorIn : public CConnectorBase, public CPooledObject<CConnectorIn> {
public:
    CConnectorIn(CInst* owner, int index, short xOffset, short yOffset);
    ~CConnectorIn() override;

    bool IsInput() override { return true; }
    CString GetName() override;
    CString GetHint() override;
    int RemoveLink(CLink* link) override;
    bool IsPartOfProcess(CMonoSoundProcess* process) override;
    void Trigger(int id) override;
    int GetInt(int id) override;
    float GetFloat(int id) override;
    bool GetBoolean(int id) override;
    CString GetString(int id) override;
    IntArray* GetIntArray(int id) override;
    FloatArray* GetFloatArray(int id) override;
    StringArray* GetStringArray(int id) override;
    Gdiplus::Color* GetColor(int id) override;
    Gdiplus::Bitmap* GetBitmap(int id) override;
    int GetOffset(int id) override;

    // ---- Link order ------------------------------------------------------------
    // Appends the link; renumbers all, or sorts by stored order index, or
    // numbers only the new link. Returns the new link's position.
    int AddLink(CLink* link, bool renumber, bool sort);
    void SortLinks();
    // Puts the link back at its stored order index, then renumbers all.
    int InsertLinkAt(CLink* link);
    // Moves the link at from to to (-1: the last position); false when out of range.
    bool MoveLink(int from, int to);
    void DetachLinks();
    void ReattachLinks();
    void OnLinksChanged();
    int GetSourceType();
    int GetLinkedInputType(int value);

    // ---- Relays (RelayOperations.inc): pulls started here go over the links,
    // pushes arriving over a link go to the owner ---------------------------------
#define QM_R2L(name, result, base, module, input, output, link, ...)                                                   \
    QM_RELAY_DECLARE(input, result, name, QM_RELAY_CONNECTOR_PARAMS(__VA_ARGS__))
#define QM_L2R(name, result, base, module, input, output, link, ...)                                                   \
    QM_RELAY_DECLARE(input, result, name, QM_RELAY_CONNECTOR_PARAMS(__VA_ARGS__))
#define QM_SLOT(...)
#define QM_EVENT_SLOT
#include "model/RelayOperations.inc"

    // ---- Special relays (ConnectorInRelays.cpp) -----------------------------------
    // The link answers with its own flag set (CLink::SetCapture).
    void SetCapture(int id);
    // The input takes the type first, then every link passes it on.
    void SetInOutType(int id, int type);
    // The first link that answers.
    CWndArea* GetWndArea(int id, const RectF& area, float scale);
    // End-point walks, which flood the stream graph both ways (only stream
    // inputs take part in the plain walk).
    void GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set);
    void BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set);
    void CollectPolyStreamEndPoints(int id, PolyStreamEndPointSet& set);
    void CollectBusPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set);
    // A timed event arriving over a link: the owner's T_Event with this
    // input's index.
    void OnTimedEvent(CTimedEventBase* event);
    // Bus values: every link's item, combined as the plain values are.
    int BusGetInt(const CString& name, int id);
    float BusGetFloat(const CString& name, int id);
    CString BusGetString(const CString& name, int id);
    IntArray* BusGetIntArray(const CString& name, int id);
    FloatArray* BusGetFloatArray(const CString& name, int id);
    StringArray* BusGetStringArray(const CString& name, int id);

    // ---- Stream data (ConnectorStreamData.cpp) -----------------------------------
    // Data offsets, code and initial data of the stream reaching this input;
    // each id is handled once.
    void AllocateOffsets(int id, int& offset);
    void Compile(int id, int stage, BYTE* code, int& position);
    void InitData(int id, CMonoSoundProcess* process);
    void InitSound(int id, CPolyInitInfo* info);
    // The bus forms: one named item of a Bus connection. With several links
    // the items of all links are summed into the input's own item slots.
    void BusAllocateOffsets(const CString& name, int id, int& offset);
    void BusCompile(const CString& name, int id, int stage, BYTE* code, int& position);
    void BusInitData(const CString& name, int id, CMonoSoundProcess* process);
    void BusInitSound(const CString& name, int id, CPolyInitInfo* info);
    int BusGetOffset(const CString& name, int id);
    const CBusOffsetMap* GetBusOffsetMap() const
    {
        return m_busOffsets.get();
    }
    // Two or more links, or one whose source has another precision.
    bool NeedsCombineBuffer();
    // Stream types, Template and 0 take part in stream code.
    bool TakesPartInStreams();

private:
    CCombineState& EnsureCombineState();
    // Calls pass with each source an initialisation pass of id reaches: the
    // first link's without a summing slot; with one, every link's, once per id.
    template <class Pass>
    void ForEachSourceOfInitPass(int id, Pass pass);

    CBusOffsetMap& EnsureBusOffsetMap();

    std::unique_ptr<CCombineState> m_combine;    // made when first needed
    std::unique_ptr<CBusOffsetMap> m_busOffsets; // made when first needed

public:
    // Per-generation marks of the stream data (-1: none yet).
    int m_lastAllocationId = -1;
    int m_lastCompileIds[4] = {-1, -1, -1, -1};
    int m_lastOffsetId = -1;
    int m_cachedOffset = 0;
};
