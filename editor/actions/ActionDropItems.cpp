/*
 * Puts newly dropped components into a module and takes them out again on undo. The constructor
 * removes them at once, so that Do and Redo start from the same state, with the components held in
 * m_taken. Each step moves ownership between the module and m_taken, while the handles in
 * m_components keep naming the same components.
 */
#include "editor/actions/ActionDropItems.h"

#include "editor/SchematicModifier.h"
#include "editor/actions/WirelessUpkeep.h"
#include "model/Inst.h"
#include "model/InstCustom.h"

CActionDropItems::CActionDropItems(CSchematicModifier* modifier, std::vector<CModuleRef> components, float dx, float dy)
    : CAction(modifier), m_components(std::move(components)), m_dx(dx), m_dy(dy)
{
    if (m_modifier)
        m_taken = m_modifier->RemoveComponents(m_components);
}

CActionDropItems::~CActionDropItems() = default;

void CActionDropItems::Do()
{
    if (!m_modifier)
        return;
    // The offset belongs to Do alone: Undo takes the components out at their moved place, so
    // adding it in Redo as well would shift them twice.
    Redo();
    m_modifier->OffsetComponents(m_components, m_dx, m_dy);
    if (!m_components.empty())
        m_components.front().GetParent().RefreshAfterDrop();
}

void CActionDropItems::Redo()
{
    if (m_modifier)
        m_modifier->ReinsertComponents(m_taken);
}

void CActionDropItems::Undo()
{
    if (m_modifier)
        m_taken = m_modifier->RemoveComponents(m_components);
}

bool CActionDropItems::NeedsSoundRebuild() const
{
    for (const CModuleRef& handle : m_components)
        if (handle.IsModule())
            return true;
    return false;
}

void CActionDropItems::NotifyTargets(bool /*afterDo*/, bool /*afterRedo*/, bool afterUndo)
{
    // After an undo the components are out of the module, so there is nothing to initialise.
    if (!afterUndo)
        for (const CModuleRef& handle : m_components)
            InitialiseQuietly(handle);
}

bool CActionDropItems::UpdateTargets(bool /*afterDo*/, bool /*afterRedo*/, bool afterUndo)
{
    if (afterUndo) {
        // The receivers that the dropped transmitters fed have lost them.
        RetriggerFedReceivers(GetModule(), m_components);
        return true;
    }
    for (const CModuleRef& handle : m_components)
        RefreshWireless(handle);
    return true;
}

std::unique_ptr<CAction> CActionDropItems::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    if (m_components.empty())
        return nullptr;
    // The components are out of their module now: its counterpart is found
    // from the module itself.
    const CModuleRef module = m_components.front().GetParent();
    CInstCustom* target = module.FindCounterpart(source, copy).GetModule();
    if (!target)
        return nullptr;
    std::vector<CModuleRef> copies;
    for (const CModuleRef& handle : m_components) {
        CInst* component = handle.GetComponent();
        // Duplicate puts the copy into target straight away, which is why a failure has to remove
        // the earlier ones.
        CInst* duplicate = component ? component->Duplicate(target) : nullptr;
        if (!duplicate) {
            // What was copied so far goes again: the clone is not made.
            for (const CModuleRef& made : copies)
                target->GetContents().RemoveComponent(made.GetComponent());
            return nullptr;
        }
        copies.emplace_back(duplicate);
    }
    // The new action's constructor takes the copies out of target again, so they appear there only
    // once the clone's own Do runs.
    return std::make_unique<CActionDropItems>(m_modifier, std::move(copies), m_dx, m_dy);
}
