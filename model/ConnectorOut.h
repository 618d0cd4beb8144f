#pragma once

// CConnectorOut: an output. Pulls arriving over a link are answered by the
// owner's R2L operation with this output's index, converted to the type
// asked for; pushes started here go to every link in list order (mouse
// queries and events last to first).

#include "model/BlockPool.h"
#include "model/ConnectorBase.h"
#include "model/ConnectorStreamData.h"
#include "model/RelayTable.h"
#include "model/RemoveListener.h"
#include "model/TimedEventTarget.h"

#include <atomic>
#include <memory>

class CConnectorOut : public CConnectorBase,
                      public IRemoveListener<CMonoSoundProcess>,
                      public ITimedEventOutput,
                      public CPooledObject<CConnectorOut> {
public:
    CConnectorOut(CInst* owner, int index, short xOffset, short yOffset);
    ~CConnectorOut() override;

    bool IsInput() override { return false; }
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

    // A sound process going away: forget it where the stream value slot uses it.
    void OnRemove(CMonoSoundProcess* process) override;
    // Also stops listening to the process its value goes into.
    void Disconnect() override;

    // ---- Link order ------------------------------------------------------------
    int AddLink(CLink* link, bool renumber, bool sort);
    void SortLinks();
    int InsertLinkAt(CLink* link);
    void DetachLinks();
    void ReattachLinks();
    void OnLinksChanged();
    int GetLinkedInputType(int value);

    // ---- Relays (RelayOperations.inc): pulls arriving over a link go to the
    // owner, pushes started here go over the links ----------------------------------
#define QM_R2L(name, result, base, module, input, output, link, ...)                                                   \
    QM_RELAY_DECLARE(output, result, name, QM_RELAY_CONNECTOR_PARAMS(__VA_ARGS__))
#define QM_L2R(name, result, base, module, input, output, link, ...)                                                   \
    QM_RELAY_DECLARE(output, result, name, QM_RELAY_CONNECTOR_PARAMS(__VA_ARGS__))
#define QM_SLOT(...)
#define QM_EVENT_SLOT
#include "model/RelayOperations.inc"

    // ---- Special relays (ConnectorOutRelays.cpp) ----------------------------------
    // Only an output with links asks its owner.
    void SetInOutType(int id, int type);
    // Last link first; the first answer (mouse queries) or the first link
    // that handles the event ends the walk.
    CHitRecord* GetMousePositionInfo(int id, const PointF& point);
    void MouseEvent(int id, CViewMouseEvent& event);
    // Every link; the answer is the last link's.
    bool SetCurrentProg(int program, bool force);
    // The first link whose input has a type (neither none nor Template).
    int BusGetInputType(const CString& name, int id);
    // Whether any link's consumer is active.
    bool StreamIsActive(int id);
    // End-point walks, which flood the stream graph both ways.
    void GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set);
    void BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set);
    void CollectPolyStreamEndPoints(int id, PolyStreamEndPointSet& set);
    void CollectBusPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set);
    ITimedEventTarget* GetEventOwner() const override;
    void SendTimedEvent(CTimedEventBase* event) override;

    // ---- Stream data (ConnectorStreamData.cpp) -----------------------------------
    void AllocateOffsets(int id, int& offset);
    void Compile(int id, int stage, BYTE* code, int& position);
    void InitData(int id, CMonoSoundProcess* process);
    void InitSound(int id, CPolyInitInfo* info);
    // Bus forms: the allocation once per id, the others straight to the owner.
    void BusAllocateOffsets(const CString& name, int id, int& offset);
    void BusCompile(const CString& name, int id, int stage, BYTE* code, int& position);
    void BusInitData(const CString& name, int id, CMonoSoundProcess* process);
    void BusInitSound(const CString& name, int id, CPolyInitInfo* info);
    int BusGetOffset(const CString& name, int id);
    // Value outputs (String, Float, Int, Boolean, Value) feed stream code
    // through a 16-byte slot of four equal floats.
    bool FeedsStreamValue();
    CStreamValueSlot& EnsureStreamValueSlot();
    CStreamValueSlot* GetStreamValueSlot() const
    {
        return m_valueSlot.get();
    }
    void WriteStreamValue(BYTE* dataBlock, bool poly);
    // A new value: rewrites the slot's lanes in its process's data block.
    void UpdateStreamValue(int id);

private:
    // Drops the slot, and the output from its process's listeners.
    void DropStreamValueSlot();
    // Made when stream code first needs it; its value and lanes are written
    // under the audio lock (UpdateStreamValue). The flag lets the triggers
    // of outputs that feed no stream code pass without taking the lock.
    std::unique_ptr<CStreamValueSlot> m_valueSlot;
    std::atomic<bool> m_hasValueSlot{false};

public:
    // Per-generation marks of the stream data (-1: none yet).
    int m_lastAllocationId = -1;
    int m_lastCompileIds[4] = {-1, -1, -1, -1};
    int m_lastOffsetId = -1;
    int m_cachedOffset = 0;
};
