#pragma once

// CInstAllIn: a module's input port, placed inside the module. Module input
// connector m_inIndex belongs to it: pulls that reach the port's output from
// inside are answered by that connector, which pulls over the module's
// outer links. Its type is chosen by the user or follows the links on
// either side; the module connector always carries the port's type.

#include "model/InstRelays.h"
#include "model/PortFlags.h"

class CInstAllIn : public TPullRelay<CInst>, public CModulePortState {
public:
    static constexpr short kTypeId = 138;

    // Legacy ids give a fixed type; the port is made with the symbol of 138.
    CInstAllIn(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstAllIn() override;
    // The factory's creation function: also gives a parent module the input
    // connector that belongs to the new port.
    static std::unique_ptr<CInst> Create(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    CInst* Duplicate(CInstCustom* target) override;
    void DetachLinks() override;
    void AttachLinks() override;
    RectF GetLabelRect(const PointF& position) override;
    void SetInIndex(int index) override { m_inIndex = index; }
    void OnOutputLinksChanged(short index) override;
    void SetOutputType(short index, int type) override;
    bool IsOutputTemplate(short index) override;
    bool IsOutputStream(short index) override;
    bool IsOutputStreamBool(short index) override;
    bool IsOutputStreamDouble(short index) override;
    bool CanChangeOutputType(short /*index*/) override { return true; }
    std::vector<int> GetAllowedOutputTypes(short index) override;
    void R2L_InitData(int id, CMonoSoundProcess* process, short index) override;
    void R2L_SetInOutType(int id, int type, short index) override;
    CInstModuleGui* R2L_GetModuleGui(int id, short index) override;
    CConnectorIn* GetPullTarget(short index, LPCSTR operation) override;
    virtual bool IsPropertyPort() { return false; }

    int GetInIndex() const { return m_inIndex; }
    int GetPortType();
    // A port set explicitly to a mono or poly stream type.
    bool IsPolyOrMonoStreamPort();

private:
    // Module input m_inIndex; null (after a message naming the operation)
    // while the port is not bound.
    CConnectorIn* ModuleInput(LPCSTR operation, bool report = true);

    std::unique_ptr<CConnectorIn> m_detachedConnector; // the module input while the port is removed
    int m_inIndex = -1;
};
