#pragma once

// CInstSelector: passes one of several inputs to its output; the Int index
// on input 0 chooses which (clamped to the data inputs). The connector type
// comes from the first link made to it and stays until everything is
// unlinked. The data inputs grow and shrink with the links: one unlinked
// spare input always waits at the bottom, and unlinked inputs at the bottom
// are parked for reuse.
//
// Pulls come from the selected input; pushes pass only when they arrive on
// it. In stream types the choice is made when the sound process is
// compiled: the output's data offset is the selected source's own slot, no
// code is added, only the selected branch is compiled, and a change of
// index re-links the stream code (not inside the engine's change bracket,
// whose end rebuilds anyway).

#include "components/data/routing/InstRouting.h"
#include "components/data/routing/RoutingRelays.h"

#include <memory>
#include <vector>

class CInstSelector : public CInstRouting {
public:
    static constexpr short kTypeId = 137;

    CInstSelector(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstSelector() override;
    CString GetName() override { return "Selector"; }
    CString GetDescription() override { return "Passes on the input that the index selects"; }

    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void Initialise() override;
    void OnInputLinksChanged(short index) override;
    void OnOutputLinksChanged(short index) override;
    CConnectorIn* GetInputForLink(short index) override;

    // ---- Stream code ------------------------------------------------------------
    void R2L_AllocateOffsets(int id, int& offset, short index) override;
    void R2L_Compile(int id, int stage, BYTE* code, int& position, short index) override;
    void R2L_InitSound(int id, CPolyInitInfo* info, short index) override;
    void R2L_InitData(int id, CMonoSoundProcess* process, short index) override;
    int R2L_GetOffset(int id, short index) override;
    void R2L_BusCompile(const CString& name, int id, int stage, BYTE* code, int& position, short index) override;
    void R2L_SetCapture(int id, CLink* link, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void L2R_ReLink(int id, short index) override;
    void L2R_OffsetChange(int id, CInst* component, short index) override;
    void R2L_SetInOutType(int id, int type, short index) override;
    void T_Event(CTimedEventBase* event, short index) override;
    bool L2R_StreamIsActive(int id, short index) override;
    void L2R_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short index) override;
    void L2R_BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set, short index) override;
    void R2L_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short index) override;
    void R2L_BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set, short index) override;

    // ---- Own operations -------------------------------------------------------------
    // Reads the index with the id and clamps it to the data inputs.
    void UpdateSelection(int id);
    void GrowInputs();
    void TrimInputs();
    void RetypeConnectors();
    void ApplyStreamType(int id, int type);

    int GetSelectedIndex() const { return m_selected; }
    int GetCurrentType() const { return m_type; }
    std::size_t GetReserveCount() const { return m_reserve.size(); }

protected:
    // A line from the selected input to the output.
    void DrawInside(Gdiplus::Graphics& g, const PointF& position, float zoom) override;

private:
    // The selected data input (the spare when there is none).
    CConnectorIn* Selected() const;
    bool IsStream() const;
    // The two-inputs-and-no-links rule: back to Template.
    void ResetTypeWhenBare();

    int m_selected = 0;
    int m_type;
    std::vector<std::unique_ptr<CConnectorIn>> m_reserve;
    int m_initSoundId = -1;
    int m_offsetChangeId = -1;

public:
    // ---- Plain walks by the table's selector column (RoutingRelays.h) -------------
    // Last in the class: clang-format would break up the inline bodies of
    // anything after the preprocessor lines.
#define QM_RELAY_R2L(name, result, base, module, input, output, link, selector, multiplexer, ...)                      \
    QM_ROUTING_DECLARE(selector, result R2L_##name QM_RELAY_INSTANCE_PARAMS(__VA_ARGS__) override;)
#define QM_RELAY_L2R(name, result, base, module, input, output, link, selector, multiplexer, ...)                      \
    QM_ROUTING_DECLARE(selector, result L2R_##name QM_RELAY_INSTANCE_PARAMS(__VA_ARGS__) override;)
#define QM_SLOT(...)
#define QM_EVENT_SLOT
#include "model/RelayOperations.inc"
};
