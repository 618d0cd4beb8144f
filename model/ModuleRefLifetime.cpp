// Taking components out of their modules, putting them back, destroying
// what was taken and initialising what came back.

#include "model/ModuleRef.h"

#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/ModelEngine.h"

std::unique_ptr<CInst> CModuleRef::RemoveFromParent() const
{
    CInstCustom* parent = m_component ? m_component->GetParent() : nullptr;
    if (!parent)
        return nullptr;
    std::unique_ptr<CInst> taken = parent->GetContents().RemoveComponent(m_component);
    parent->SortPorts();
    // A port gone may leave the module taller than its ports need.
    parent->Resize(static_cast<float>(parent->GetGuiWidth() + 2), static_cast<float>(parent->GetGuiHeight()));
    return taken;
}

CModuleRef CModuleRef::ReinsertIntoParent(std::unique_ptr<CInst> component)
{
    CInstCustom* parent = component ? component->GetParent() : nullptr;
    if (!parent)
        return CModuleRef();
    CInst* back = parent->GetContents().InsertComponent(std::move(component));
    parent->SortPorts();
    return CModuleRef(back);
}

void CModuleRef::DeleteComponent(std::unique_ptr<CInst> component)
{
    component.reset();
}

IModelEngine* CModuleRef::InitialiseAfterInsert() const
{
    if (!m_component)
        return nullptr;
    IModelEngine* engine = m_component->GetEngine();
    const bool loading = engine && engine->IsLoading();
    if (engine)
        engine->SetLoading(true);
    m_component->InitialiseNoRedraw();
    if (engine)
        engine->SetLoading(loading);
    return engine;
}
