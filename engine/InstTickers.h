#pragma once

// The ticker components: each fires its trigger output on every tick of
// its period (10, 25 or 40 ms). Components that poll or pace themselves
// every 10 ms extend CInstTicker10 and override its tick.

#include "engine/InstTickerBase.h"

class CInstTicker10 : public CInstTickerBase<10> {
public:
    static constexpr short kTypeId = 460;
    CInstTicker10(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override;
    CString GetDescription() override;
};

class CInstTicker25 : public CInstTickerBase<25> {
public:
    static constexpr short kTypeId = 459;
    CInstTicker25(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override;
    CString GetDescription() override;
};

class CInstTicker40 : public CInstTickerBase<40> {
public:
    static constexpr short kTypeId = 181;
    CInstTicker40(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override;
    CString GetDescription() override;
};
