#pragma once

// The Boolean logic components: And, Or, XOr and Not combine Booleans when
// pulled and pass triggers on once per wave; BoolToTrue and BoolToFalse turn
// a rising or a falling Boolean into a trigger, remembering the last value
// across waves and across saving.

#include "model/Inst.h"

class CInstBooleanGate : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short index) override;

private:
    int m_lastTriggerId = -1;
};

// Input 1 is pulled only when input 0 is true.
class CInstBooleanAnd : public CInstBooleanGate {
public:
    using CInstBooleanGate::CInstBooleanGate;
    CString GetName() override { return "And"; }
    CString GetDescription() override { return "True when both inputs are true"; }
    bool R2L_GetBoolean(int id, short index) override;
};

// Input 1 is pulled only when input 0 is false.
class CInstBooleanOr : public CInstBooleanGate {
public:
    using CInstBooleanGate::CInstBooleanGate;
    CString GetName() override { return "Or"; }
    CString GetDescription() override { return "True when either input is true"; }
    bool R2L_GetBoolean(int id, short index) override;
};

// Input 1 is pulled first.
class CInstBooleanXOr : public CInstBooleanGate {
public:
    using CInstBooleanGate::CInstBooleanGate;
    CString GetName() override { return "Xor"; }
    CString GetDescription() override { return "True when the inputs differ"; }
    bool R2L_GetBoolean(int id, short index) override;
};

class CInstBoolNot : public CInstBooleanGate {
public:
    using CInstBooleanGate::CInstBooleanGate;
    CString GetName() override { return "Not"; }
    CString GetDescription() override { return "True when the input is false"; }
    bool R2L_GetBoolean(int id, short index) override;
};

// Fires on every trigger that brings the edge it watches for.
class CInstBoolEdge : public CInst {
public:
    CInstBoolEdge(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, bool rising);
    void L2R_TriggerId(int id, short index) override;
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;

    bool GetLastValue() const { return m_last; }

private:
    bool m_rising;
    bool m_last = false;
};

class CInstBoolToTrue : public CInstBoolEdge {
public:
    CInstBoolToTrue(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstBoolEdge(typeId, engine, parent, x, y, true)
    {}
    CString GetName() override { return "Bool To True"; }
    CString GetDescription() override { return "Triggers when the Boolean turns true"; }
};

class CInstBoolToFalse : public CInstBoolEdge {
public:
    CInstBoolToFalse(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstBoolEdge(typeId, engine, parent, x, y, false)
    {}
    CString GetName() override { return "Bool To False"; }
    CString GetDescription() override { return "Triggers when the Boolean turns false"; }
};
