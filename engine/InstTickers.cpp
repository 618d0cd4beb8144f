/*
 * Supplies the names, descriptions and factory registration of the three ticker components. The
 * ticking itself comes from CInstTickerBase, to which each constructor passes its arguments
 * unchanged; its OnTick fires the trigger.
 */
#include "engine/InstTickers.h"

#include "model/ComponentFactory.h"

// The texts of string resources 25732/25731 (10 ms), 25736/25737 (25 ms)
// and 25741/25742 (40 ms): name, then description.

CInstTicker10::CInstTicker10(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstTickerBase<10>(typeId, engine, parent, x, y)
{}

// The period is the template argument of the base class, while these texts are fixed, so a changed
// period needs both changed.
CString CInstTicker10::GetName()
{
    return "Ticker 10";
}
CString CInstTicker10::GetDescription()
{
    return "Sends a trigger every 10 milliseconds";
}

CInstTicker25::CInstTicker25(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstTickerBase<25>(typeId, engine, parent, x, y)
{}

CString CInstTicker25::GetName()
{
    return "Ticker 25";
}
CString CInstTicker25::GetDescription()
{
    return "Sends a trigger every 25 milliseconds";
}

CInstTicker40::CInstTicker40(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstTickerBase<40>(typeId, engine, parent, x, y)
{}

CString CInstTicker40::GetName()
{
    return "Ticker 40";
}
CString CInstTicker40::GetDescription()
{
    return "Sends a trigger every 40 milliseconds";
}

// Each line pairs a class with the function that creates it, for the component factory.
REGISTER_COMPONENT_CLASS(CInstTicker10, CreateComponentOf<CInstTicker10>);
REGISTER_COMPONENT_CLASS(CInstTicker25, CreateComponentOf<CInstTicker25>);
REGISTER_COMPONENT_CLASS(CInstTicker40, CreateComponentOf<CInstTicker40>);
