/*
 * Takes out, moves, reorders and reshapes existing links, and reverses each of these. Both delete
 * actions hand their link to TakeOut, which records the order of the links before it detaches; the
 * shared Undo reattaches first and reorders second. The delete actions also keep the types of both
 * ends from before and after Do, so that UpdateTargets can re-key wireless ends in either
 * direction. CloneFor builds the same action on the counterparts in a copy, where the clone
 * gathers its own undo state when it runs.
 */
#include "editor/actions/LinkActions.h"

#include "editor/SchematicModifier.h"
#include "model/ConnectorType.h"
#include "model/ConnectorTypeId.h"
#include "model/Link.h"

bool IsStreamOrBusType(int type)
{
    return IsConnectorTypeOfClass(type, ctcAnyStream) || type == ctBus;
}

namespace {

// An input that is missing counts as one of a stream: what happens to the
// sound is not known.
bool InputNeedsSoundRebuild(const CModuleRef& component, int input)
{
    // The index test comes first, so a type is asked for only when the input exists.
    return !component.IsInputIndex(input) || IsStreamOrBusType(component.GetInputType(input));
}

} // namespace

// After an undo IsDone is false: the link is back in the schematic, so it must not be deleted with
// the action. Only a link still taken out is deleted here.
CLinkDeletingAction::~CLinkDeletingAction()
{
    if (m_link && IsDone())
        m_link->Delete();
}

void CLinkDeletingAction::TakeOut(CLink* link)
{
    // Assigned even when null, so a run that finds no link leaves nothing from an earlier run for
    // Undo or the destructor to act on.
    m_link = link;
    if (!m_link)
        return;
    const CLinkRef held(m_link);
    // Must come before Detach: the snapshot copies the lists of both connectors and of the module
    // while the link is still in them.
    m_linkOrder.Take({held.GetSource(), held.GetTarget()});
    m_link->Detach(true);
}

void CLinkDeletingAction::Undo()
{
    if (!m_link)
        return;
    // The link has to be back in the lists before Restore, which only rearranges links that are
    // present and adds none.
    m_link->Reattach();
    m_linkOrder.Restore();
}

// ---- Deleting a link by its ends -------------------------------------------------------------

CActionDeleteLink::CActionDeleteLink(CSchematicModifier* modifier, const CModuleRef& source, int pin,
                                     const CModuleRef& destination, int input, bool flag)
    : CLinkDeletingAction(modifier, flag), m_source(source), m_pin(pin), m_destination(destination), m_input(input)
{
    // Read while the link is still in place; Do fills in the other pair once it is out.
    m_types.sourceBefore = m_source.GetOutputType(m_pin);
    m_types.targetBefore = m_destination.GetInputType(m_input);
}

void CActionDeleteLink::Do()
{
    // When no such link exists TakeOut gets null and nothing is detached, but the types below are
    // still read.
    TakeOut(m_destination.FindInputLink(m_input, m_source, m_pin));
    m_types.sourceAfter = m_source.GetOutputType(m_pin);
    m_types.targetAfter = m_destination.GetInputType(m_input);
}

bool CActionDeleteLink::NeedsSoundRebuild() const
{
    return InputNeedsSoundRebuild(m_destination, m_input);
}

void CActionDeleteLink::NotifyTargets(bool /*afterDo*/, bool /*afterRedo*/, bool /*afterUndo*/)
{
    NotifyLinkEnds(m_source, m_destination);
}

bool CActionDeleteLink::UpdateTargets(bool /*afterDo*/, bool /*afterRedo*/, bool afterUndo)
{
    // Do and redo both pass false here and so use the types from before; only an undo uses those
    // from after.
    RelinkLinkEnds(m_source, m_destination, m_types, afterUndo);
    return true;
}

std::unique_ptr<CAction> CActionDeleteLink::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    // The clone's constructor reads the types before the deletion from the counterparts
    // themselves. The flag goes along because it ties an action to the one before it as a single
    // undo step.
    return std::make_unique<CActionDeleteLink>(m_modifier, m_source.FindCounterpart(source, copy), m_pin,
                                               m_destination.FindCounterpart(source, copy), m_input, GetFlag());
}

// ---- Deleting the top link of an input -------------------------------------------------------

CActionDeleteTopLink::CActionDeleteTopLink(CSchematicModifier* modifier, const CModuleRef& component, int input)
    : CLinkDeletingAction(modifier), m_component(component), m_input(input)
{
    // The action knows only the input, so the types of both ends come from the link on top when
    // the action is made.
    const CLinkRef top = m_component.GetLastInputLink(m_input);
    m_types.targetBefore = top.GetTargetType();
    m_types.sourceBefore = top.GetSourceType();
}

void CActionDeleteTopLink::Do()
{
    // The top link is looked up again on each run, not remembered from the constructor.
    TakeOut(m_component.GetLastInputLink(m_input).GetLink());
    if (!m_link)
        return;
    // Relies on the detached link still naming its ends, as do NotifyTargets and UpdateTargets
    // below.
    const CLinkRef held(m_link);
    m_types.targetAfter = held.GetTargetType();
    m_types.sourceAfter = held.GetSourceType();
}

bool CActionDeleteTopLink::NeedsSoundRebuild() const
{
    return InputNeedsSoundRebuild(m_component, m_input);
}

void CActionDeleteTopLink::NotifyTargets(bool /*afterDo*/, bool /*afterRedo*/, bool /*afterUndo*/)
{
    // Undo leaves m_link set, so the ends are told after an undo too; it is null only when there
    // was no link to take.
    if (m_link)
        NotifyLinkEnds(CLinkRef(m_link).GetSource(), CLinkRef(m_link).GetTarget());
}

bool CActionDeleteTopLink::UpdateTargets(bool /*afterDo*/, bool /*afterRedo*/, bool afterUndo)
{
    if (m_link)
        RelinkLinkEnds(CLinkRef(m_link).GetSource(), CLinkRef(m_link).GetTarget(), m_types, afterUndo);
    return true;
}

std::unique_ptr<CAction> CActionDeleteTopLink::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    auto clone = std::make_unique<CActionDeleteTopLink>(m_modifier, m_component.FindCounterpart(source, copy), m_input);
    clone->SetFlag(GetFlag());
    return clone;
}

// ---- Moving a link's target end --------------------------------------------------------------

void CActionMoveLink::Do()
{
    // Taken before the move. The moved link's source is not named here, but Take also notes the
    // outputs that feed the inputs of both components, so its list is covered.
    m_linkOrder.Take({m_from, m_to});
    m_moved = m_from.MoveLinkToInput(m_fromInput, m_to, m_toInput);
}

void CActionMoveLink::Undo()
{
    // Only the link that Do moved goes back: B's top link may be another
    // when Do found nothing to move.
    if (!m_moved)
        return;
    // The same move with the ends swapped. It takes the top link of the target input, which is why
    // Restore comes after it to settle the exact places.
    m_to.MoveLinkToInput(m_toInput, m_from, m_fromInput);
    m_linkOrder.Restore();
    m_moved = false;
}

bool CActionMoveLink::NeedsSoundRebuild() const
{
    // One stream or bus end is enough, as the link leaves one input and enters the other.
    return IsStreamOrBusType(m_from.GetInputType(m_fromInput)) || IsStreamOrBusType(m_to.GetInputType(m_toInput));
}

void CActionMoveLink::NotifyTargets(bool /*afterDo*/, bool /*afterRedo*/, bool /*afterUndo*/)
{
    // The link keeps its source, so only the two components at the target inputs are triggered.
    m_from.TriggerTransmitterInput();
    m_to.TriggerTransmitterInput();
}

bool CActionMoveLink::UpdateTargets(bool /*afterDo*/, bool /*afterRedo*/, bool /*afterUndo*/)
{
    // No earlier types are kept for a move: each wireless end is paired again by the type it has
    // now, whichever way the step went.
    for (const CModuleRef& end : {m_from, m_to})
        if (end.IsWirelessComponent())
            end.RelinkWirelessAfterTypeChange();
    return true;
}

std::unique_ptr<CAction> CActionMoveLink::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    // m_moved and the link order are not copied; they describe what this action did, and the
    // clone's own Do sets them.
    auto clone = std::make_unique<CActionMoveLink>(m_modifier, m_from.FindCounterpart(source, copy), m_fromInput,
                                                   m_to.FindCounterpart(source, copy), m_toInput);
    clone->SetFlag(GetFlag());
    return clone;
}

// ---- Reordering the links of an input --------------------------------------------------------

bool CActionMoveLinkPos::NeedsSoundRebuild() const
{
    // The link stays at the same input, so a single type decides.
    return IsStreamOrBusType(m_component.GetInputType(m_input));
}

std::unique_ptr<CAction> CActionMoveLinkPos::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    auto clone = std::make_unique<CActionMoveLinkPos>(m_modifier, m_component.FindCounterpart(source, copy), m_input,
                                                      m_from, m_to);
    clone->SetFlag(GetFlag());
    return clone;
}

// ---- Bend points -----------------------------------------------------------------------------

CActionChangeLinkPoints::CActionChangeLinkPoints(CSchematicModifier* modifier, const CLinkRef& link,
                                                 std::vector<PointF> oldPoints, std::vector<PointF> newPoints)
    : CAction(modifier), m_link(link), m_oldPoints(std::move(oldPoints)), m_newPoints(std::move(newPoints)),
      m_zoom(modifier ? modifier->GetZoom() : CModuleRef::kDefaultZoom)
{}

std::unique_ptr<CAction> CActionChangeLinkPoints::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    const CModuleRef target = m_link.GetTarget().FindCounterpart(source, copy);
    const CModuleRef from = m_link.GetSource().FindCounterpart(source, copy);
    // A link has no counterpart lookup of its own, so it is found by its ends: the matching target
    // and source, with the same input index and output pin.
    const CLinkRef counterpart(target.FindInputLink(m_link.GetInputIndex(), from, m_link.GetOutputPinNumber()));
    auto clone = std::make_unique<CActionChangeLinkPoints>(m_modifier, counterpart, m_oldPoints, m_newPoints);
    // The constructor took the zoom of the moment of cloning, but the points were given at the
    // original action's zoom and would be read at the wrong scale.
    clone->m_zoom = m_zoom;
    clone->SetFlag(GetFlag());
    return clone;
}
