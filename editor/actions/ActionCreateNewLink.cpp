/*
 * Links an output to an input of two components in the same module and keeps that link object
 * through undo and redo. The constructor records the connector types and an edit component's state
 * before the link exists, and Do creates the link and records the types after it. Undo detaches
 * the link without deleting it, Redo attaches it again, and UpdateTargets passes on both sets of
 * types.
 */
#include "editor/actions/ActionCreateNewLink.h"

#include "editor/actions/LinkActions.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/StateData.h"

namespace {

// The edit components, whose shown value a link overwrites.
bool IsEditType(short typeId)
{
    return typeId == 11 || typeId == 29 || typeId == 88 || typeId == 406 || typeId == 236;
}

} // namespace

CActionCreateNewLink::CActionCreateNewLink(CSchematicModifier* modifier, const CModuleRef& source, int sourceIndex,
                                           bool relative, const CModuleRef& destination, int input, bool flag)
    : CAction(modifier, flag), m_source(source), m_sourceIndex(sourceIndex), m_relative(relative),
      m_destination(destination), m_input(input)
{
    CInst* target = m_destination.GetComponent();
    if (!target || m_source.IsEmpty())
        return;
    m_types.sourceBefore = m_source.GetOutputType(SourcePin());
    m_types.targetBefore = m_destination.GetInputType(m_input);
    if (IsEditType(target->GetTypeId()))
        m_savedState.reset(target->GetData());
}

CActionCreateNewLink::~CActionCreateNewLink()
{
    // A link that is not done is detached and belongs to this action; a done one is in use in the
    // module and must stay.
    if (m_link && !IsDone())
        m_link->Delete();
}

int CActionCreateNewLink::SourcePin() const
{
    // A relative index counts outputs alone, so the inputs are added: output 1 on a component with
    // 3 inputs is pin 4.
    return m_relative ? m_sourceIndex + m_source.GetInputCount() : m_sourceIndex;
}

int CActionCreateNewLink::SourceOutput() const
{
    // The way back from the combined index: pin 4 with 3 inputs gives output 1, and -1 marks a pin
    // that is no output.
    return m_source.IsOutputIndex(SourcePin()) ? SourcePin() - m_source.GetInputCount() : -1;
}

void CActionCreateNewLink::Do()
{
    CInst* source = m_source.GetComponent();
    CInst* target = m_destination.GetComponent();
    CInstCustom* module = source ? source->GetParent() : nullptr;
    const int output = SourceOutput();
    // Both ends must have the same parent and existing connectors; otherwise nothing is created.
    if (!module || !target || target->GetParent() != module || output < 0 || m_input < 0
        || m_input >= target->GetInputCount())
        return;
    // Done again after an undo beside the stack (links made during a drag
    // are recorded so): the link taken out then is this action's to delete.
    if (m_link && !IsDone()) {
        m_link->Delete();
        m_link = nullptr;
    }
    m_link = module->CreateLink(source, target, output, m_input);
    if (!m_link)
        return;
    m_link->GetTarget()->OnLinksChanged();
    m_link->GetSource()->OnLinksChanged();
    // Read after both ends have handled OnLinksChanged, since that may change a connector's type.
    m_types.sourceAfter = m_source.GetOutputType(SourcePin());
    m_types.targetAfter = m_destination.GetInputType(m_input);
}

void CActionCreateNewLink::Undo()
{
    // The link this action made, not whichever is on top of the input now:
    // the two are the same unless something else changed the input since.
    if (m_link)
        m_link->Detach(true);
    // The state goes back after the link is detached, restoring the value the link had
    // overwritten.
    if (m_savedState)
        if (CInst* target = m_destination.GetComponent())
            target->SetData(m_savedState.get());
}

void CActionCreateNewLink::Redo()
{
    if (m_link)
        m_link->Reattach();
}

bool CActionCreateNewLink::NeedsSoundRebuild() const
{
    CInst* source = m_source.GetComponent();
    CInst* target = m_destination.GetComponent();
    const int output = SourceOutput();
    // Ends that cannot be resolved count as needing a rebuild, and the test keeps GetOutput and
    // GetInput within range.
    if (!source || !target || output < 0 || m_input < 0 || m_input >= target->GetInputCount())
        return true;
    return IsStreamOrBusType(source->GetOutput(output)->GetType())
           || IsStreamOrBusType(target->GetInput(m_input)->GetType());
}

void CActionCreateNewLink::NotifyTargets(bool /*afterDo*/, bool /*afterRedo*/, bool /*afterUndo*/)
{
    NotifyLinkEnds(m_source, m_destination);
}

bool CActionCreateNewLink::UpdateTargets(bool /*afterDo*/, bool /*afterRedo*/, bool afterUndo)
{
    RelinkLinkEnds(m_source, m_destination, m_types, afterUndo);
    return true;
}

std::unique_ptr<CAction> CActionCreateNewLink::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    const CModuleRef from = m_source.FindCounterpart(source, copy);
    const CModuleRef to = m_destination.FindCounterpart(source, copy);
    // Both ends need a counterpart of the same type, because the clone reuses the connector
    // indexes unchanged.
    if (from.IsEmpty() || to.IsEmpty() || from.GetTypeId() != m_source.GetTypeId()
        || to.GetTypeId() != m_destination.GetTypeId())
        return nullptr;
    return std::make_unique<CActionCreateNewLink>(m_modifier, from, m_sourceIndex, m_relative, to, m_input, GetFlag());
}
