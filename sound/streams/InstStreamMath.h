#pragma once

// Stateless per-sample operators, one template each, on all four lanes:
// arithmetic (CInstStreamMath and its Double twin), comparison, rounding
// and selection. The mode of a class is its component type id; retired ids
// are recorded as their current ones.

#include "model/ConstantStream.h"
#include "sound/InstStreamBase.h"

// The operators' base. Their code keeps no state, so an operator fed only
// by constants and data values (IsConstantStream) is linked into the
// routine of constant values, computed when those change, not per sample.
class CInstStreamOperator : public CInstStreamBase, public IConstantStreamSource {
public:
    using CInstStreamBase::CInstStreamBase;

    void R2L_Compile(int id, int stage, BYTE* code, int& position, short index) override;
    // Every input constant; decided once per wave, and a loop back to an
    // operator on the way counts as changing.
    bool IsConstantStream(int id) override;

private:
    int m_constantId = -1;
    bool m_constant = false;
};

// 78 -> 20, 296 -> 294, 297 -> 295, 298 -> 15, 307 -> 86, 308 -> 85.
short MapOldStreamMathType(short typeId);
// 322..325 -> 318..321.
short MapOldStreamCompareType(short typeId);

class CInstStreamMath : public CInstStreamOperator {
public:
    CInstStreamMath(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
};

class CInstStreamMathDouble : public CInstStreamOperator {
public:
    CInstStreamMathDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
};

class CInstStreamCompare : public CInstStreamOperator {
public:
    CInstStreamCompare(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
};

class CInstStreamCompareDouble : public CInstStreamOperator {
public:
    CInstStreamCompareDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
};

class CInstStreamRound : public CInstStreamOperator {
public:
    CInstStreamRound(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
};

class CInstStreamRoundDouble : public CInstStreamOperator {
public:
    CInstStreamRoundDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
};

class CInstStreamSelect : public CInstStreamOperator {
public:
    CInstStreamSelect(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
};

class CInstStreamSelectDouble : public CInstStreamOperator {
public:
    CInstStreamSelectDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
};
