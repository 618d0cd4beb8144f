#pragma once

// Components that let a schematic react to its own life: after-load fires
// once the plug-in has finished loading, after-duplicate when it is
// initialised outside a load (a copy, paste or insertion), and
// about-to-close when the plug-in closes, holding the close while its hold
// input was true until its done input is triggered.

#include "model/Inst.h"
#include "sound/EngineListeners.h"

class CInstAfterLoad : public CInst, public IAfterLoadListener {
public:
    static constexpr short kTypeId = 258;

    CInstAfterLoad(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstAfterLoad() override;
    CString GetName() override { return "After Load"; }
    CString GetDescription() override { return "Fires once the plug-in has finished loading"; }
    // Removed components leave the engine's list; re-inserted ones join it.
    void DetachLinks() override;
    void AttachLinks() override;
    void OnAfterLoad() override;
};

class CInstAfterDuplicate : public CInst {
public:
    static constexpr short kTypeId = 551;

    using CInst::CInst;
    CString GetName() override { return "After Duplicate"; }
    CString GetDescription() override { return "Fires when the component is copied, pasted or inserted"; }
    // Modules initialise their components only outside a schematic load.
    void Initialise() override;
};

class CInstAboutToClose : public CInst, public IAboutToCloseListener {
public:
    static constexpr short kTypeId = 1068;

    CInstAboutToClose(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstAboutToClose() override;
    CString GetName() override { return "About To Close"; }
    CString GetDescription() override
    {
        return "Fires when the plug-in closes; with Hold true the close waits for Done";
    }
    void DetachLinks() override;
    void AttachLinks() override;
    // A trigger on input 1 (done) ends the hold.
    void L2R_TriggerId(int id, short index) override;
    // Reads the hold input, then fires output 0.
    void OnAboutToClose() override;
    bool IsBusy() override { return m_holding; }

private:
    bool m_holding = false;
};
