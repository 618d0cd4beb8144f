#pragma once

// CInstStreamPolyToMonoBase: the base of the components that mix a poly
// stream down to mono. Their code lies in the main routine: it calls the
// voice routine of every voice group of their voice source and collects
// the groups' "inPoly" lanes, masked by each group's channel mask, into
// "outMono". It finds the groups through a table of data-block addresses
// and their count, and the voice routine through a code cell, all read by
// address every sample, so voice groups come and go without a relink.
// Without a voice source the table is the component's own, empty one.
//
// For its voice source it is a poly end point: the poly code that feeds
// its input is placed in the voice routine, and relinks pass through it.
//
// Symbols of the code: "p_codeMem" (the code cell), "p_dataMems" (the
// table), "p_nProcesses" (its count); variables "inPoly" (an offset in the
// voice groups' blocks), "outMono", and the template's own state.

#include "asm/AsmCode.h"
#include "model/Inst.h"
#include "sound/PolyBlockTable.h"
#include "sound/PolyStreamEndPoint.h"

#include <memory>

class CInstVoicesToPoly;

class CInstStreamPolyToMonoBase : public CInst, public IPolyStreamEndPoint {
public:
    CInstStreamPolyToMonoBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstStreamPolyToMonoBase() override;

    void OnRemoved() override;
    void Initialise() override;
    void R2L_AllocateOffsets(int id, int& offset, short index) override;
    void R2L_Compile(int id, int stage, BYTE* code, int& position, short index) override;
    void R2L_InitData(int id, CMonoSoundProcess* process, short index) override;
    int R2L_GetOffset(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    void L2R_ReLink(int id, short index) override;
    void L2R_OffsetChange(int id, CInst* component, short index) override;
    void L2R_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short index) override;
    // A hook for every stream wave of offsets, compiles and offset changes.
    virtual void OnStreamWave(int id);

    // IPolyStreamEndPoint.
    bool IsSelfCompiling() override { return false; }
    PolyEndPointKind GetEndPointKind() override { return pekMixer; }
    void AttachVoices(CInstVoicesToPoly* voices) override;
    void DetachVoices(CInstVoicesToPoly* voices) override;
    bool IsActive() override;
    void AllocateOffsets(int generation, int& offset) override;
    void GatherInitInfo(int id, CPolyInitInfo* info) override;
    void Compile(int generation, int stage, BYTE* code, int& position) override;
    void ReLink(int generation) override;
    void OnCodeLinked(int generation) override;

    CAsmCode* GetCode() const { return m_code.get(); }
    CInstVoicesToPoly* GetVoiceSource() const { return m_voices; }
    const CPolyBlockTable* GetTableInUse() const { return m_tableInUse; }
    const BYTE* GetCodeCell() const { return m_codeMemory; }

    static constexpr const char* kNotCompiled = "No compiled yet";

protected:
    // Takes the cached template of key, compiling text when it is missing.
    void TakeTemplate(const CString& key, const CString& text);
    // The table of the voice source, else the own one; binds the symbols.
    void RebindTables();

    std::unique_ptr<CAsmCode> m_code;

private:
    // "in..." names the inputs, "out..." the outputs; every other variable
    // is the template's own state.
    static bool IsPortName(const CString& name);
    void LeaveVoiceSource();

    CPolyBlockTable m_ownTable;                  // empty: the table without a voice source
    CPolyBlockTable* m_tableInUse = &m_ownTable; // the source's table or the own one
    const BYTE* m_codeMemory = nullptr;          // read by generated code: the voice routine or null
    CInstVoicesToPoly* m_voices = nullptr;       // not owned; it detaches before it goes
    int m_outputOffset = 0;
    int m_allocateId = -1;
    int m_compileId = -1;
    int m_initDataId = -1;
    int m_offsetChangeId = -1;
};
