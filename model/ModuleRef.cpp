#include "model/ModuleRef.h"

#include "model/Inst.h"
#include "model/InstCustom.h"

bool CModuleRef::ResolvePath(const CModuleRef& start, const std::vector<int>& path, bool /*create*/)
{
    m_component = nullptr;
    CInst* current = start.m_component;
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
        auto* module = dynamic_cast<CInstCustom*>(current);
        if (module == nullptr)
            return false;
        CModuleContents& contents = module->GetContents();
        current = *step >= 0 && *step < contents.GetComponentCount() ? contents.GetComponent(*step)
                                                                     : module->GetPortSetMember(*step);
    }
    if (current == nullptr)
        return false;
    m_component = current;
    return true;
}

short CModuleRef::GetTypeId() const
{
    return m_component ? m_component->GetTypeId() : 0;
}
