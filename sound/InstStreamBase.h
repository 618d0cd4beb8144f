#pragma once

// CInstStreamBase: the base of every component that contributes machine
// code to a sound process. It owns the component's code object (a clone of
// a cached template) and implements the code-generation walks: offset
// allocation, linking stage code, initial data, and the downstream notices
// of relinks and offset changes. Every walk is handled once per
// generation, so a component reached over several paths contributes once.
//
// Variables "out0", "out1", ... of the code are output 0, 1, ...; "in0",
// "in1", ... input 0, 1, ...; every other variable is the component's own
// state and gets its own offset.

#include "asm/AsmCode.h"
#include "model/Inst.h"

#include <functional>
#include <memory>
#include <vector>

class CInstStreamBase : public CInst {
public:
    CInstStreamBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstStreamBase() override;

    void DetachLinks() override;
    void OnRemoved() override;
    void OnInserted() override;
    bool HasError() override { return m_error; }

    void R2L_AllocateOffsets(int id, int& offset, short index) override;
    void R2L_Compile(int id, int stage, BYTE* code, int& position, short index) override;
    void R2L_InitSound(int id, CPolyInitInfo* info, short index) override;
    void R2L_InitData(int id, CMonoSoundProcess* process, short index) override;
    int R2L_GetOffset(int id, short index) override;
    void L2R_ReLink(int id, short index) override;
    void L2R_OffsetChange(int id, CInst* component, short index) override;
    void R2L_SetInOutType(int id, int type, short index) override;
    bool L2R_StreamIsActive(int id, short index) override;
    void L2R_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short index) override;
    void R2L_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short index) override;

    // "out<n>" naming one of the outputs, "in<n>" naming one of the inputs.
    virtual bool IsOutputVariableName(const CString& name);
    virtual bool IsInputVariableName(const CString& name);

    // Template handling for constructors: ReloadCodeTemplate first, and
    // LoadCodeTemplate only when that fails. Both need an engine.
    void LoadCodeTemplate(const CString& key, const CString& source);
    bool ReloadCodeTemplate(const CString& key);
    // A copy of the key's template into target, the template compiled from
    // source () when it is not cached yet; without an engine target stays
    // as it is.
    void TakeTemplateInto(std::unique_ptr<CAsmCode>& target, const CString& key,
                          const std::function<CString()>& source);

    // Turn a generic stream pin into its mono or poly variant; a declared
    // type of 0 is the pin's type in the symbol.
    void SetInputStreamType(int index, int incoming, int generation, int declared);
    void SetOutputStreamType(int index, int incoming, int declared);

    void SetCodeError();
    void ClearCodeError();

    // When the component's code is linked into a routine, the active output
    // runs no routine until its next link: memory that the code reaches by
    // address is going away. Nothing while the engine closes.
    void StopLinkedRoutines();

    CAsmCode* GetCode() const { return m_code.get(); }
    const std::vector<int>& GetOutOffsets() const { return m_outOffsets; }

    // Lists every code variable except the inputs' with the record, whose
    // lanes a new voice resets. Needs a code object.
    void AddVariablesTo(CPolyInitInfo& info);

    // Bytes a value of a connector type takes in the data block: 32 for
    // double streams, 16 for other streams, 0 otherwise.
    static int GetStreamLaneBytes(int type);
    // The variant a generic declared pin takes for an incoming stream type,
    // or 0 when nothing changes.
    static int StreamPinVariant(int declared, int incoming);

protected:
    // The code object a compile appends for the component: its own code,
    // unless a component has another text for how it is linked now.
    virtual const CAsmCode* GetAppendedCode() { return m_code.get(); }

    std::unique_ptr<CAsmCode> m_code;

    int m_streamActiveId = -1;
    bool m_streamActive = false;
    int m_allocateId = -1;
    int m_initDataId = -1;
    int m_initSoundId = -1;
    int m_polyEndPointsId = -1;
    int m_compileIds[CAsmCode::kStageCount] = {-1, -1, -1, -1};
    int m_setInOutTypeId = -1;
    int m_relinkId = -1;
    int m_offsetChangeId = -1;
    std::vector<int> m_outOffsets;
    bool m_error = false;

private:
    // A connector variable: prefix followed by decimal digits below count.
    static bool NamesConnector(const CString& name, const char* prefix, int count);
    // What holds for every walk of one compile: which stage buffers the code
    // it appends has bytes in (most templates have code in one buffer: the
    // first walk reads which from the code object, and the walks of the
    // other buffers skip the empty ones without reading it again). Keyed by
    // the compile's id, since links (which code an oscillator appends) and
    // the code itself may change between compiles.
    void LearnCompile(int id);

    int m_appendedStagesId = -1;
    unsigned char m_appendedStages = 0; // bit n: stage buffer n has code
};
