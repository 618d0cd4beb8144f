// Taking components out of a schematic and putting them back: the deleting
// and dropping actions hold what was taken while it is out.

#include "editor/SchematicModifier.h"

#include "model/Inst.h"
#include "model/InstCustom.h"
#include "sound/EngineMutex.h"

std::vector<std::unique_ptr<CInst>> CSchematicModifier::RemoveComponents(const std::vector<CModuleRef>& components)
{
    std::vector<std::unique_ptr<CInst>> taken;
    ClearSelection();
    for (const CModuleRef& handle : components) {
        CInst* component = handle.GetComponent();
        CInstCustom* parent = component ? component->GetParent() : nullptr;
        if (!parent)
            continue;
        if (handle.IsModule()) {
            // Nothing the user can jump to may name a module that is out.
            ForgetModuleInHistory(handle);
            ForgetBookmarksOf(handle);
            CInst* previous = m_previousModule.GetComponent();
            if (previous && (previous == component || previous->IsDescendantOf(handle.GetModule())))
                m_previousModule = CModuleRef();
        }
        const CEngineLock lock;
        if (std::unique_ptr<CInst> out = handle.RemoveFromParent())
            taken.push_back(std::move(out));
    }
    return taken;
}

void CSchematicModifier::ReinsertComponents(std::vector<std::unique_ptr<CInst>>& components)
{
    if (components.empty())
        return;
    CInstCustom* first = components.front()->GetParent();
    {
        const CEngineLock lock;
        // Last taken first: each comes back at the index it had.
        for (auto c = components.rbegin(); c != components.rend(); ++c)
            CModuleRef::ReinsertIntoParent(std::move(*c));
    }
    components.clear();
    if (first)
        first->SortPorts();
}
