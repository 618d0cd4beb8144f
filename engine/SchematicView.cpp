/*
 * Holds the registered maker, through which windows are created without naming their class, and
 * the default state change.
 */
#include "engine/SchematicView.h"

#include "model/Inst.h"
#include "model/StateData.h"

namespace {

SchematicViewMaker g_maker = nullptr; // set during static initialisation, read afterwards

} // namespace

void SetSchematicViewMaker(SchematicViewMaker maker)
{
    g_maker = maker;
}

std::unique_ptr<ISchematicView> CreateSchematicView()
{
    return g_maker ? g_maker() : nullptr;
}

void ISchematicView::RecordStateChange(CInst* component, std::unique_ptr<CStateData> state)
{
    // The state is only lent: it is destroyed on return.
    component->SetData(state.get());
}
