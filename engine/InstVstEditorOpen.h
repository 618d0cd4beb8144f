#pragma once

// CInstVSTEditorOpen (476): whether the plug-in's editor window is open.
// The plug-in editor tells the engine (CSynth::SetEditorOpen) when it opens
// and hides its window; when that changes the engine's state, output 0 of
// every editor-open component of the engine triggers, with one id for all.

#include "model/Inst.h"

class CSynth;

class CInstVSTEditorOpen : public CInst {
public:
    static constexpr short kTypeId = 476;
    CInstVSTEditorOpen(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstVSTEditorOpen() override;

    CString GetName() override { return "Editor Open"; }
    CString GetDescription() override { return "Whether the plug-in's editor is open"; }
    void DetachLinks() override;
    void AttachLinks() override;
    void OnRemoved() override;
    void OnInserted() override;
    bool R2L_GetBoolean(int id, short index) override;

private:
    void SetListed(bool listed);

    CSynth* m_listedWith = nullptr;
};
