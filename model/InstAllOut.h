#pragma once

// CInstAllOut: a module's output port, placed inside the module. Module
// output connector m_outIndex belongs to it: pushes that reach the port's
// input from inside are sent on over the module's outer links through that
// connector. Types follow the same rules as the input port's.

#include "model/InstRelays.h"
#include "model/PortFlags.h"

class CInstAllOut : public TPushRelay<CInst>, public CModulePortState {
public:
    static constexpr short kTypeId = 139;

    CInstAllOut(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstAllOut() override;
    // The factory's creation function: also gives a parent module the output
    // connector that belongs to the new port.
    static std::unique_ptr<CInst> Create(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    CInst* Duplicate(CInstCustom* target) override;
    void DetachLinks() override;
    void AttachLinks() override;
    void Initialise() override;
    void SetOutIndex(int index) override { m_outIndex = index; }
    void OnInputLinksChanged(short index) override;
    void SetInputType(short index, int type) override;
    bool IsInputTemplate(short index) override;
    bool IsInputStream(short index) override;
    bool IsInputStreamBool(short index) override;
    bool IsInputStreamDouble(short index) override;
    bool CanChangeInputType(short /*index*/) override { return true; }
    std::vector<int> GetAllowedInputTypes(short index) override;
    void L2R_UpdateStreamType(int id, short index) override;
    bool L2R_StreamIsActive(int id, short index) override;
    void R2L_SetInOutType(int id, int type, short index) override;
    CConnectorOut* GetPushTarget(short index, LPCSTR operation) override;
    virtual bool IsPropertyPort() { return false; }

    // The explicit type; with setFlags false the flags stay as they are
    // (the module's form for outer link changes).
    void SetPortType(short index, int type, bool setFlags);

    int GetOutIndex() const { return m_outIndex; }
    int GetPortType();
    bool IsPolyOrMonoStreamPort();

private:
    // Module output m_outIndex; null (after a message naming the operation)
    // while the port is not bound.
    CConnectorOut* ModuleOutput(LPCSTR operation, bool report = true);

    int m_lastActivityId = -1;
    bool m_activity = false;
    int m_lastTypeRequestId = -1;
    std::unique_ptr<CConnectorOut> m_detachedConnector; // the module output while the port is removed
    int m_outIndex = -1;
};
