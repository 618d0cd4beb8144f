/*
 * Registers the component's creator during static initialisation and builds it with a single Float
 * output, whose constant answer comes from the getter in the header.
 */
#include "TestValueSource.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"

#include <memory>

namespace {

const bool g_registered = [] {
    RegisterComponentCreator(CTestValueSource::kTypeId, CreateComponentOf<CTestValueSource>);
    return true;
}();

} // namespace

CTestValueSource::CTestValueSource(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctFloat);
}
