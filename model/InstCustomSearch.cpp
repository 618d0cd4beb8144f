// Searches over the module tree: components by type, the flattened child
// list and the synchronisation ids by which the editor keeps copies of one
// module alike. Depth first means a component, then its inside.

#include "model/InstCustom.h"
#include "model/ModelEngine.h"
#include "model/symbols/PrimitiveSymbol.h"

namespace {

constexpr int kHelpType = 170;
constexpr LPCSTR kFlattenMark = "(T)";

int SymbolType(CInst* component)
{
    // A component without a symbol counts as type 0, so a search for 0 stops at the first such
    // component.
    return component->GetSymbol() ? component->GetSymbol()->GetTypeId() : 0;
}

// The engine's root: the top of the parent chain.
CInstCustom* TreeRoot(CInstCustom* module)
{
    while (module->GetParent())
        module = module->GetParent();
    return module;
}

} // namespace

// The module itself is not tested, just what lies inside it. The first hit in component order
// wins, and a nested module is searched to its end before the next sibling is looked at.
CInst* CInstCustom::FindComponentByType(int typeId)
{
    for (int i = 0; i < m_contents.GetComponentCount(); ++i) {
        CInst* c = m_contents.GetComponent(i);
        if (!c)
            continue;
        if (SymbolType(c) == typeId)
            return c;
        if (c->IsCustom())
            if (CInst* found = static_cast<CInstCustom*>(c)->FindComponentByType(typeId))
                return found;
    }
    return nullptr;
}

void CInstCustom::CollectByType(int typeId, InstList& list)
{
    m_contents.CollectByType(list, typeId);
}

// Looks at direct components and does not enter nested modules.
CInst* CInstCustom::FindHelpComponent()
{
    for (int i = 0; i < m_contents.GetComponentCount(); ++i) {
        CInst* c = m_contents.GetComponent(i);
        if (c && SymbolType(c) == kHelpType)
            return c;
    }
    return nullptr;
}

// The module's own manager wins over those further down; otherwise the first nested module that
// yields one decides.
CInst* CInstCustom::FindPresetManager()
{
    if (m_presetManager)
        return m_presetManager;
    for (int i = 0; i < m_contents.GetComponentCount(); ++i) {
        CInst* c = m_contents.GetComponent(i);
        if (c && c->IsCustom())
            if (CInst* found = static_cast<CInstCustom*>(c)->FindPresetManager())
                return found;
    }
    return nullptr;
}

// Answers with a direct component of this module: the focus itself, or the child module that holds
// the focus one level down. A focus nested deeper gives null.
CInst* CInstCustom::FindFocusComponent(bool second)
{
    const CInst* focus = m_engine ? m_engine->GetFocusComponent(second) : nullptr;
    if (!focus)
        return nullptr;
    for (int i = 0; i < m_contents.GetComponentCount(); ++i) {
        CInst* c = m_contents.GetComponent(i);
        if (c == focus)
            return c;
    }
    for (int i = 0; i < m_contents.GetComponentCount(); ++i) {
        CInst* c = m_contents.GetComponent(i);
        if (!c || !c->IsCustom())
            continue;
        const CModuleContents& inside = static_cast<CInstCustom*>(c)->m_contents;
        for (int j = 0; j < inside.GetComponentCount(); ++j)
            if (inside.GetComponent(j) == focus)
                return c;
    }
    return nullptr;
}

// A module whose label contains the mark is replaced by its contents, at any depth, and is not
// listed itself. With components A, a marked module holding B and C, and D, the list becomes A, B,
// C, D. An unmarked module is one entry and stays closed.
void CInstCustom::CollectFlattened(InstList& list)
{
    for (int i = 0; i < m_contents.GetComponentCount(); ++i) {
        CInst* c = m_contents.GetComponent(i);
        if (!c)
            continue;
        if (c->IsCustom() && c->GetLabel().Find(kFlattenMark) >= 0)
            static_cast<CInstCustom*>(c)->CollectFlattened(list);
        else
            list.push_back(c);
    }
}

void CInstCustom::ClearSyncIds()
{
    m_syncId = 0;
    for (int i = 0; i < m_contents.GetComponentCount(); ++i) {
        CInst* c = m_contents.GetComponent(i);
        if (c && c->IsCustom())
            static_cast<CInstCustom*>(c)->ClearSyncIds();
    }
}

// The excluded module cuts off its whole inside as well, so a copy nested in it is not found. Ids
// of 0 or below mean "not synced" and match nothing.
bool CInstCustom::ContainsSyncId(int id, CInst* module, CInst* excluded)
{
    if (id <= 0 || !module || !module->IsCustom() || module == excluded)
        return false;
    auto* m = static_cast<CInstCustom*>(module);
    if (m->m_syncId == id)
        return true;
    for (int i = 0; i < m->m_contents.GetComponentCount(); ++i)
        if (ContainsSyncId(id, m->m_contents.GetComponent(i), excluded))
            return true;
    return false;
}

// Walks like ContainsSyncId but does not stop at a match, and goes on inside a matching module. It
// adds to the counter, which the caller has to zero first.
void CInstCustom::CountSyncIds(int id, CInst* module, CInst* excluded, int& counter)
{
    if (id <= 0 || !module || !module->IsCustom() || module == excluded)
        return;
    auto* m = static_cast<CInstCustom*>(module);
    if (m->m_syncId == id)
        ++counter;
    for (int i = 0; i < m->m_contents.GetComponentCount(); ++i)
        CountSyncIds(id, m->m_contents.GetComponent(i), excluded, counter);
}

// Passing this module as the excluded one keeps it from finding itself when it is part of the
// tree.
bool CInstCustom::IsSyncedWith(CInstCustom* tree)
{
    return m_syncId > 0 && ContainsSyncId(m_syncId, tree, this);
}

bool CInstCustom::HasSyncedCopies()
{
    if (m_syncMarkSuppressed || !GetEngine() || m_syncId <= 0)
        return false;
    return ContainsSyncId(m_syncId, TreeRoot(this), this);
}

// Gives 0 without a sync id and 1 when the tree is not searched. Otherwise the module counts
// itself plus the others: with two more modules of the same id outside it, 1 + 2 = 3.
int CInstCustom::CountSyncedCopies()
{
    if (m_syncId <= 0)
        return 0;
    if (!GetEngine() || m_syncMarkSuppressed)
        return 1;
    int others = 0;
    CountSyncIds(m_syncId, TreeRoot(this), this, others);
    return 1 + others;
}
