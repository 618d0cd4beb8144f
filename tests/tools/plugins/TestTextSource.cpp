/*
 * Offers a component's label as text and as a number, reading it afresh on each request, so no
 * copy here can go stale.
 */
#include "TestTextSource.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"

#include <cstdlib>
#include <memory>

namespace {

const bool g_registered = [] {
    RegisterComponentCreator(CTestTextSource::kTypeId, CreateComponentOf<CTestTextSource>);
    return true;
}();

} // namespace

CTestTextSource::CTestTextSource(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctString);
    AddOutput(std::make_unique<CConnectorOut>(this, 1, 0, 0))->SetType(ctFloat);
}

float CTestTextSource::R2L_GetFloat(int /*id*/, short /*index*/)
{
    // atof reads a leading number and ignores the rest, so "2.5 x" gives 2.5 and a label without
    // one gives 0.
    return static_cast<float>(std::atof(GetLabel().GetString()));
}

void CTestTextSource::Fire()
{
    const int id = NewTriggerId();
    GetOutput(0)->Trigger(id);
    GetOutput(1)->Trigger(id);
}
