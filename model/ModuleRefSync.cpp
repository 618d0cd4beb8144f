// CModuleRef's paths between modules and the synchronised copies: the index
// path up to a module and the counterpart down in a copy, the text path,
// the structural comparison that decides whether two modules can stay in
// step, and the sync ids of dropped components.

#include "model/ModuleRef.h"

#include "model/CodeTextSource.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/InstPropertyPorts.h"
#include "model/Link.h"
#include "model/ModuleContents.h"
#include "model/ModelEngine.h"
#include "model/PropertyLink.h"
#include "platform/DebugOutput.h"

#include <climits>
#include <map>

namespace {

// The position of connector's owner among module's components; the
// component count when it is not among them (a hidden port).
int OwnerPosition(CInstCustom& module, CInst* owner, bool& missing)
{
    CModuleContents& contents = module.GetContents();
    for (int i = 0; i < contents.GetComponentCount(); ++i)
        if (contents.GetComponent(i) == owner)
            return i;
    missing = true;
    return contents.GetComponentCount();
}

bool SameComponents(CInstCustom& a, CInstCustom& b);

bool SameComponent(CInst& a, CInst& b)
{
    if (a.GetX() != b.GetX() || a.GetY() != b.GetY() || a.GetLabel() != b.GetLabel()
        || a.GetInputCount() != b.GetInputCount() || a.GetOutputCount() != b.GetOutputCount())
        return false;
    if (a.IsCustom() || b.IsCustom()) {
        auto* ma = dynamic_cast<CInstCustom*>(&a);
        auto* mb = dynamic_cast<CInstCustom*>(&b);
        return ma && mb && SameComponents(*ma, *mb);
    }
    if (a.GetTypeId() != b.GetTypeId())
        return false;
    // Code components are the same only with the same code.
    auto* codeA = dynamic_cast<ICodeTextSource*>(&a);
    auto* codeB = dynamic_cast<ICodeTextSource*>(&b);
    return !codeA || !codeB || codeA->GetCodeText() == codeB->GetCodeText();
}

bool SameLinks(CInstCustom& a, CInstCustom& b)
{
    const std::vector<CLink*>& la = a.GetContents().GetLinks();
    const std::vector<CLink*>& lb = b.GetContents().GetLinks();
    bool sourceMissing = false, targetMissing = false;
    bool same = true;
    std::size_t ia = 0, ib = 0;
    // The link lists may hold empty slots; compare the links in order.
    while (same) {
        while (ia < la.size() && !la[ia])
            ++ia;
        while (ib < lb.size() && !lb[ib])
            ++ib;
        if (ia == la.size() || ib == lb.size())
            break;
        CLink& x = *la[ia++];
        CLink& y = *lb[ib++];
        CInst* xs = x.GetSource() ? x.GetSource()->GetOwner() : nullptr;
        CInst* ys = y.GetSource() ? y.GetSource()->GetOwner() : nullptr;
        CInst* xt = x.GetTarget() ? x.GetTarget()->GetOwner() : nullptr;
        CInst* yt = y.GetTarget() ? y.GetTarget()->GetOwner() : nullptr;
        same = x.GetInputIndex() == y.GetInputIndex() && x.GetOutputPinNumber() == y.GetOutputPinNumber()
               && (x.GetSourceOrder() & 0xFF) == (y.GetSourceOrder() & 0xFF)
               && (x.GetTargetOrder() & 0xFF) == (y.GetTargetOrder() & 0xFF)
               && OwnerPosition(a, xs, sourceMissing) == OwnerPosition(b, ys, sourceMissing)
               && OwnerPosition(a, xt, targetMissing) == OwnerPosition(b, yt, targetMissing);
    }
    if (sourceMissing)
        OutputDebugStringA("=============== CanSyncWith failed when comparing links\r\n");
    if (targetMissing)
        OutputDebugStringA("=============== CanSyncWith failed when comparing links\r\n");
    return same;
}

bool SameComponents(CInstCustom& a, CInstCustom& b)
{
    CModuleContents& ca = a.GetContents();
    CModuleContents& cb = b.GetContents();
    if (ca.GetLinkCount() != cb.GetLinkCount() || ca.GetComponentCount() != cb.GetComponentCount())
        return false;
    for (int i = 0; i < ca.GetComponentCount(); ++i) {
        CInst* x = ca.GetComponent(i);
        CInst* y = cb.GetComponent(i);
        if (!x || !y || !SameComponent(*x, *y))
            return false;
    }
    return SameLinks(a, b);
}

// The index path from component up to target (a module), as
// CModuleRef::GetPathTo gives it; with omit, excluded modules are not
// counted and a path through one fails.
bool PathUpTo(CInst* component, CInst* target, bool omit, std::vector<int>& path)
{
    path.clear();
    if (!component || !target)
        return false;
    if (component == target)
        return true;
    auto* top = dynamic_cast<CInstCustom*>(target);
    if (!top)
        return false;
    const auto omitted = [omit](CInst* c) {
        return omit && c && c->IsCustom() && static_cast<CInstCustom*>(c)->m_exportExcluded;
    };
    for (CInst* step = component; step; step = step->GetParent()) {
        CInstCustom* module = step->GetParent();
        if (!module)
            break;
        CModuleContents& contents = module->GetContents();
        int before = 0, entry = -1;
        for (int i = 0; i < contents.GetComponentCount() && entry < 0; ++i) {
            CInst* c = contents.GetComponent(i);
            if (c == step)
                entry = i - before;
            else if (omitted(c))
                ++before;
        }
        if (entry >= 0 && omitted(step))
            break;
        if (entry < 0) {
            // A hidden port: after the components that are counted.
            entry = module->GetPortSetEntry(step);
            if (entry >= 0)
                for (int i = 0; i < contents.GetComponentCount(); ++i)
                    entry -= omitted(contents.GetComponent(i)) ? 1 : 0;
        }
        if (entry < 0)
            break;
        path.push_back(entry);
        if (module == top)
            return true;
    }
    path.clear();
    return false;
}

// Visits component and, below a module, each of its components in order.
template <typename Visit>
void VisitModules(CInst* component, const Visit& visit)
{
    auto* module = dynamic_cast<CInstCustom*>(component);
    if (!module || !component->IsModule())
        return;
    visit(*module);
    CModuleContents& contents = module->GetContents();
    for (int i = 0; i < contents.GetComponentCount(); ++i)
        VisitModules(contents.GetComponent(i), visit);
}

} // namespace

bool CModuleRef::GetPathTo(const CModuleRef& target, std::vector<int>& path) const
{
    // Under the export filter the contents writer leaves the excluded
    // modules out, so positions do not count them and no path leads
    // through one.
    CInstCustom* top = target.GetModule();
    IModelEngine* engine = top ? top->GetEngine() : nullptr;
    return PathUpTo(m_component, target.m_component, engine && engine->IsExportFilterRaised(), path);
}

CModuleRef CModuleRef::FindCounterpart(const CModuleRef& ancestor, const CModuleRef& copy) const
{
    std::vector<int> path;
    if (!PathUpTo(m_component, ancestor.m_component, false, path))
        return CModuleRef();
    CModuleRef found;
    return found.ResolvePath(copy, path, true) ? found : CModuleRef();
}

CString CModuleRef::GetPathName() const
{
    if (!m_component)
        return CString();
    std::string name = m_component->GetLabel().GetString();
    for (CInst* up = m_component->GetParent(); up; up = up->GetParent()) {
        const CString& label = up->GetLabel();
        name = std::string(label.IsEmpty() ? "[noname]" : label.GetString()) + "\\" + name;
    }
    return CString(name.c_str());
}

CModuleRef CModuleRef::FindSyncedAncestor() const
{
    for (CInst* c = m_component; c; c = c->GetParent())
        if (CModuleRef(c).HasSyncedCopies())
            return CModuleRef(c);
    return CModuleRef();
}

bool CModuleRef::CanSyncWith(const CModuleRef& other) const
{
    CInstCustom* a = GetModule();
    CInstCustom* b = other.GetModule();
    return a && b && SameComponents(*a, *b);
}

int CModuleRef::GetSyncId() const
{
    CInstCustom* module = GetModule();
    return module && module->GetSyncId() > 0 ? module->GetSyncId() : 0;
}

void CModuleRef::SetSyncId(int id) const
{
    // Ids are stored in 16 bits: one that does not fit makes no copy.
    if (CInstCustom* module = GetModule())
        module->SetSyncId(id > 0 && id <= SHRT_MAX ? static_cast<short>(id) : 0);
}

bool CModuleRef::IsSyncedWith(const CModuleRef& other) const
{
    return GetSyncId() > 0 && GetSyncId() == other.GetSyncId();
}

bool CModuleRef::KeepPropertyPanel() const
{
    CInstCustom* top = m_component ? m_component->GetParent() : nullptr;
    while (top && top->GetParent())
        top = top->GetParent();
    if (!top)
        return false;
    // A property module has no parent; its property ports hold the link to its owner.
    CModuleContents& contents = top->GetContents();
    for (int i = 0; i < contents.GetComponentCount(); ++i) {
        CInst* c = contents.GetComponent(i);
        CPropertyLink* link = nullptr;
        if (auto* in = dynamic_cast<CInstAllInProp*>(c))
            link = in->GetPropertyLink();
        else if (auto* out = dynamic_cast<CInstAllOutProp*>(c))
            link = out->GetPropertyLink();
        if (link) {
            link->SetPinned(true);
            return true;
        }
    }
    return false;
}

bool CModuleRef::HasSyncedCopies() const
{
    CInstCustom* module = GetModule();
    return module && module->HasSyncedCopies();
}

void CModuleRef::RenumberDroppedSyncIds(const std::vector<CModuleRef>& set, const std::function<int()>& nextId)
{
    // Ids without a partner among the dropped modules go.
    for (const CModuleRef& handle : set)
        VisitModules(handle.m_component, [&set](CInstCustom& module) {
            if (module.GetSyncId() <= 0)
                return;
            bool partner = false;
            for (const CModuleRef& other : set)
                if (CInstCustom* tree = other.GetModule(); tree && module.IsSyncedWith(tree))
                    partner = true;
            if (!partner)
                module.SetSyncId(0);
        });
    // The others take fresh ids, one per old id.
    std::map<int, int> renumbered;
    for (const CModuleRef& handle : set)
        VisitModules(handle.m_component, [&](CInstCustom& module) {
            if (module.GetSyncId() <= 0)
                return;
            auto [it, added] = renumbered.try_emplace(module.GetSyncId(), 0);
            if (added)
                it->second = nextId();
            module.SetSyncId(it->second > 0 && it->second <= SHRT_MAX ? static_cast<short>(it->second) : 0);
        });
}
