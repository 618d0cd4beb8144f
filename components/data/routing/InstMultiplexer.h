#pragma once

// CInstMultiplexer: the selector's mirror on the output side. Its data
// input goes to the one output that the Int index on input 0 chooses; every
// other output answers pulls with the empty value and, in stream types,
// reads a block of zeros. The outputs grow and shrink with the links around
// one unlinked spare at the bottom, and unlinked outputs at the bottom are
// parked for reuse.
//
// The multiplexer adds no stream code: the selected output's data offset is
// the data input's slot, every other output's that of one 32-byte zero
// variable of its own. A change of index moves the offsets and re-links
// every output (not inside the engine's change bracket).

#include "components/data/routing/InstRouting.h"
#include "components/data/routing/RoutingRelays.h"

#include <memory>
#include <vector>

class CVarDouble;

class CInstMultiplexer : public CInstRouting {
public:
    static constexpr short kTypeId = 149;

    CInstMultiplexer(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstMultiplexer() override;
    CString GetName() override { return "Multiplexer"; }
    CString GetDescription() override { return "Passes the input on to the output that the index selects"; }

    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void Initialise() override;
    void OnInputLinksChanged(short index) override;
    void OnOutputLinksChanged(short index) override;
    CConnectorOut* GetOutputForLink(short index) override;

    // ---- Stream code ------------------------------------------------------------
    void R2L_AllocateOffsets(int id, int& offset, short index) override;
    void R2L_Compile(int id, int stage, BYTE* code, int& position, short index) override;
    void R2L_InitSound(int id, CPolyInitInfo* info, short index) override;
    void R2L_InitData(int id, CMonoSoundProcess* process, short index) override;
    int R2L_GetOffset(int id, short index) override;
    void R2L_SetCapture(int id, CLink* link, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void L2R_ReLink(int id, short index) override;
    void R2L_SetInOutType(int id, int type, short index) override;
    void T_Event(CTimedEventBase* event, short index) override;
    bool L2R_StreamIsActive(int id, short index) override;
    void L2R_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short index) override;
    void L2R_BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set, short index) override;
    void R2L_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short index) override;
    void R2L_BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set, short index) override;

    // ---- Own operations -------------------------------------------------------------
    // Reads the index with the id and clamps it to the data outputs; a new
    // selection in a stream type moves every output's offset.
    void UpdateSelection(int id);
    void GrowOutputs();
    void TrimOutputs();
    void RetypeConnectors();

    int GetSelectedIndex() const { return m_selected; }
    int GetCurrentType() const { return m_type; }
    std::size_t GetReserveCount() const { return m_reserve.size(); }
    const CVarDouble& GetZeroVariable() const { return *m_zero; }

protected:
    // A line from the data input to the selected output.
    void DrawInside(Gdiplus::Graphics& g, const PointF& position, float zoom) override;

private:
    CConnectorIn* DataInput() const { return GetInput(1); }
    CConnectorOut* Selected() const { return GetOutput(m_selected); }
    bool IsStream() const;
    void ResetTypeWhenBare();

    int m_selected = 0;
    int m_type;
    std::vector<std::unique_ptr<CConnectorOut>> m_reserve;
    std::unique_ptr<CVarDouble> m_zero;

public:
    // ---- Plain walks by the table's multiplexer column (RoutingRelays.h) ----------
    // Last in the class: clang-format would break up the inline bodies of
    // anything after the preprocessor lines.
#define QM_RELAY_R2L(name, result, base, module, input, output, link, selector, multiplexer, ...)                      \
    QM_ROUTING_DECLARE(multiplexer, result R2L_##name QM_RELAY_INSTANCE_PARAMS(__VA_ARGS__) override;)
#define QM_RELAY_L2R(name, result, base, module, input, output, link, selector, multiplexer, ...)                      \
    QM_ROUTING_DECLARE(multiplexer, result L2R_##name QM_RELAY_INSTANCE_PARAMS(__VA_ARGS__) override;)
#define QM_SLOT(...)
#define QM_EVENT_SLOT
#include "model/RelayOperations.inc"
};
