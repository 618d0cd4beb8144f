#pragma once

// Stateless per-sample operators, one template each, on all four lanes:
// arithmetic (CInstStreamMath and its Double twin), comparison, rounding
// and selection. The mode of a class is its component type id; retired ids
// are recorded as their current ones.

#include "sound/InstStreamBase.h"

// 78 -> 20, 296 -> 294, 297 -> 295, 298 -> 15, 307 -> 86, 308 -> 85.
short MapOldStreamMathType(short typeId);
// 322..325 -> 318..321.
short MapOldStreamCompareType(short typeId);

class CInstStreamMath : public CInstStreamBase {
public:
    CInstStreamMath(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
};

class CInstStreamMathDouble : public CInstStreamBase {
public:
    CInstStreamMathDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
};

class CInstStreamCompare : public CInstStreamBase {
public:
    CInstStreamCompare(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
};

class CInstStreamCompareDouble : public CInstStreamBase {
public:
    CInstStreamCompareDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
};

class CInstStreamRound : public CInstStreamBase {
public:
    CInstStreamRound(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
};

class CInstStreamRoundDouble : public CInstStreamBase {
public:
    CInstStreamRoundDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
};

class CInstStreamSelect : public CInstStreamBase {
public:
    CInstStreamSelect(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
};

class CInstStreamSelectDouble : public CInstStreamBase {
public:
    CInstStreamSelectDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
};
