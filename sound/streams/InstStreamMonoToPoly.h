#pragma once

// CInstStreamMonoToPoly (type 1167): a mono stream into every voice. Its
// mono side, linked into the main routine as stream end point code, copies
// lane 0 of the input into the four lanes of a cell that the component
// owns; its poly side, in the voice routine, copies the cell into its Poly
// output. The voice groups run from the mixers early in the main routine,
// so the voices see the value the mono side stored one sample before; until
// the mono side has run once they see 0.

#include "model/Inst.h"
#include "sound/StreamEndPoint.h"

#include <memory>

class CAsmCode;

class CInstStreamMonoToPoly : public CInst, public IStreamEndPoint {
public:
    static constexpr short kTypeId = 1167;

    CInstStreamMonoToPoly(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstStreamMonoToPoly() override;

    CString GetName() override { return "Mono To Poly"; }
    CString GetDescription() override { return "A mono stream into every voice of a poly stream"; }
    void OnInserted() override;
    void OnRemoved() override;

    // The poly side, reached from the voice routine's walks.
    void R2L_AllocateOffsets(int id, int& offset, short index) override;
    void R2L_Compile(int id, int stage, BYTE* code, int& position, short index) override;
    int R2L_GetOffset(int id, short index) override;
    void R2L_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short index) override;
    bool L2R_StreamIsActive(int /*id*/, short /*index*/) override { return true; }
    // The mono side.
    void L2R_OffsetChange(int id, CInst* component, short index) override;
    void L2R_ReLink(int id, short index) override;

    // IStreamEndPoint: the mono side in the main routine.
    void Compile(int generation, int stage, BYTE* code, int& position) override;
    void AllocateOffsets(int generation, int& offset) override;
    void InitData(int generation, CMonoSoundProcess* process) override;

    CAsmCode* GetMonoCode() const { return m_monoCode.get(); }
    CAsmCode* GetPolyCode() const { return m_polyCode.get(); }
    const float* GetCell() const { return m_cell; }

private:
    void SetRegistered(bool registered);

    alignas(16) float m_cell[4] = {}; // written by the main routine, read by the voice routine
    std::unique_ptr<CAsmCode> m_monoCode;
    std::unique_ptr<CAsmCode> m_polyCode;
    int m_outputOffset = 0;
    int m_allocateId = -1;
    int m_compileIds[4] = {-1, -1, -1, -1};
    int m_offsetChangeId = -1;
    int m_endPointsId = -1;
};
