#pragma once

// CInstGbxBase: the base of the Gbx module components, which stand for the
// plug-in modules on a claw of the Grisbox board. Input 0 links to a claw
// output of the hub (the internal module: to its status output); the port
// id pulled there names the hub in GrisboxHubList and the port. The module
// asks the hub for the port (CanAttach), announces its module type once
// per attachment ("2358" + port + type, merged by the hub into one
// message), sends its commands ("2343" + port + type + payload) through the
// hub, and reads its board data when the hub fires the claw.
//
// Threads: the GUI thread only; modules have no ticker and no thread.
//
// The hub is borrowed. A hub that is gone (left the list when its board
// went, or was destroyed) counts as none: the module touches it only while
// it is in GrisboxHubList.

#include "model/HitRecord.h"
#include "model/Inst.h"

class CInstGrisbox;

class CInstGbxBase : public CInst {
public:
    static constexpr int kDefaultModuleType = 8;

    CInstGbxBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstGbxBase() override;

    void Initialise() override;
    void OnInputLinksChanged(short index) override;
    bool IsInputActive(int index) override;
    void DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value) override;
    void OnItemClick(CViewMouseEvent& event) override;
    CHitRecord* HitTestItem(const PointF& point) override;
    bool R2L_GetBoolean(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    virtual void ShowRefusedMessage();
    virtual bool CanAttach(CInstGrisbox& /*hub*/, int /*port*/) { return true; }
    virtual void AttachToHub();
    virtual void OnDetached();
    virtual void OnAttached();
    virtual void ResetValues() {}
    virtual void OnLeftClaw(CInstGrisbox* /*oldHub*/, int /*oldClawIndex*/) {}
    virtual int GetModuleType() { return kDefaultModuleType; }
    virtual void OnClawData(int /*id*/) {}

    void Announce();
    CString GetClawPrefix();
    bool SendToHub(const CString& text);

    // The attached hub, or null.
    CInstGrisbox* GetHub() const;
    int GetClawIndex() const { return m_clawIndex; }
    bool IsRefused() const { return m_refused; }

protected:
    // A module command: "2343", the port and type, then the payload.
    bool SendCommand(const CString& payload);
    // The board data of the attached port; empty while detached.
    CString ClawData() const;
    void FireAllOutputs();

private:
    CHitRecord m_hit;
    CInstGrisbox* m_hub = nullptr; // borrowed; see GetHub
    int m_clawIndex = 0;
    bool m_announced = false;
    bool m_refused = false;
};

// Byte k and the 16-bit field at byte k (most significant first) of board
// data in hexadecimal.
int DataByte(const CString& data, int k);
int DataWord(const CString& data, int k);
