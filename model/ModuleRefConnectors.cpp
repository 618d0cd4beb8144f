// The editor's connector and link edits through a component handle: the
// queries by combined index (inputs first, then outputs), adding, taking
// out, putting back, moving and retyping connectors, and making, moving and
// detaching links. The module-connector editor, the connector and link
// actions and copying go through these.

#include "model/ModuleRef.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorType.h"
#include "model/ConnectorTypeId.h"
#include "model/Inst.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/LinkRef.h"
#include "model/ModelStreamEngine.h"
#include "model/ModuleContents.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The component's connector lists, which a component otherwise changes only
// itself: the editor's connector edits put connectors in at a position,
// take them out and swap them. Naming the lists through a class derived from
// CInst is what protected access allows for any component.
class CConnectorLists : public CInst {
public:
    // A pointer to member formed this way still has CInst as its class, so it applies to any
    // CInst& without casting the component to this helper class.
    static std::vector<std::unique_ptr<CConnectorIn>>& Inputs(CInst& c) { return c.*(&CConnectorLists::m_inputs); }
    static std::vector<std::unique_ptr<CConnectorOut>>& Outputs(CInst& c) { return c.*(&CConnectorLists::m_outputs); }
};

// The list takes ownership and the returned raw pointer lets the caller keep working with the
// connector. Positions outside the list are clamped, so position 7 in a list of 3 appends at 3 and
// a negative position inserts at the front.
template <class Connector>
Connector* InsertAt(std::vector<std::unique_ptr<Connector>>& list, int position, std::unique_ptr<Connector> connector)
{
    const auto at = static_cast<std::ptrdiff_t>(std::clamp(position, 0, static_cast<int>(list.size())));
    return list.insert(list.begin() + at, std::move(connector))->get();
}

// Ruby components stack their connectors from the first row.
constexpr short kRubyTypeId = 1110;

short FirstRow(const CInst* component)
{
    return component->GetTypeId() == kRubyTypeId ? 1 : 3;
}

// The placement rule: the k-th connector of a side gets index k and row 2k + first.
template <class Connector>
void Renumber(CInst& component, std::vector<std::unique_ptr<Connector>>& list)
{
    // Rows are spaced by two: three connectors land on rows 3, 5 and 7, or on 1, 3 and 5 for a
    // Ruby component.
    const short first = FirstRow(&component);
    for (std::size_t k = 0; k < list.size(); ++k) {
        list[k]->SetIndex(static_cast<int>(k));
        // Only the row is recomputed; the x offset set when the connector was made is kept.
        list[k]->SetOffset(list[k]->GetXOffset(), static_cast<short>(2 * k + first));
    }
}

// Takes the connector at a checked position out, its links detached from
// their other ends but kept on it; the component is told in between.
template <class Connector, class Tell>
std::unique_ptr<Connector> TakeOut(CInst& component, std::vector<std::unique_ptr<Connector>>& list, int position,
                                   Tell tell)
{
    // The links are detached and the component told while the connector still stands in the list,
    // so the position passed on still names it.
    list[static_cast<std::size_t>(position)]->DetachLinks();
    tell(static_cast<short>(position));
    std::unique_ptr<Connector> taken = std::move(list[static_cast<std::size_t>(position)]);
    list.erase(list.begin() + position);
    // The remaining connectors close the gap. The one taken out is no longer in the list, so it
    // keeps its old index, which is what PutBack reads later.
    Renumber(component, list);
    return taken;
}

// Puts a connector taken out back at its index (appended past the end), then its links.
template <class Connector, class Tell>
void PutBack(CInst& component, std::vector<std::unique_ptr<Connector>>& list, std::unique_ptr<Connector> connector,
             Tell tell)
{
    // The list may have become shorter since the connector was taken out: index 5 coming back to a
    // list of 3 is appended at 3.
    const int at = std::min(connector->GetIndex(), static_cast<int>(list.size()));
    // The component hears of the position before the list grows, as it does in InsertInput and
    // InsertOutput.
    tell(static_cast<short>(at));
    Connector* back = InsertAt(list, at, std::move(connector));
    Renumber(component, list);
    // Links come back last, when the connector is in the list again and every connector on that
    // side has its final index.
    back->ReattachLinks();
}

// Gives a new link its place at one end: appended, or put back at a stored
// order (the connector clamps it to its list and numbers its links afresh).
template <class Connector>
void PlaceLinkEnd(CLink* link, Connector* connector, int order, bool input)
{
    // A negative order keeps the place that SetFrom or SetTo has just given the link.
    if (order < 0)
        return;
    // The link already stands in the connector's list, so it is taken out before it is inserted at
    // the stored order; otherwise it would be listed twice. The order must be set on the link
    // first, because InsertLinkAt is given nothing but the link.
    connector->RemoveLink(link);
    if (input)
        link->SetTargetOrder(order);
    else
        link->SetSourceOrder(order);
    connector->InsertLinkAt(link);
}

// Accepts the types that may face a poly stream connector in LinkJoinsMixedPolyEndPoints: a poly
// type itself, or one of the two open types.
bool IsPolyOrOpen(int type)
{
    return IsConnectorTypeOfClass(type, ctcPolyStream) || type == ctTemplate || type == ctStream;
}

} // namespace

// ---- Queries ---------------------------------------------------------------------------------

int CModuleRef::GetConnectorCount() const
{
    // An empty handle counts zero on both sides, so the index checks below fail for any n and need
    // no null test of their own.
    return GetInputCount() + GetOutputCount();
}

int CModuleRef::GetInputCount() const
{
    return m_component ? m_component->GetInputCount() : 0;
}

int CModuleRef::GetOutputCount() const
{
    return m_component ? m_component->GetOutputCount() : 0;
}

bool CModuleRef::IsInputIndex(int n) const
{
    return n >= 0 && n < GetInputCount();
}

bool CModuleRef::IsOutputIndex(int n) const
{
    // With 2 inputs and 3 outputs, indexes 0 and 1 are inputs and 2 to 4 are outputs. Negative
    // values fail because the input count is at least zero.
    return n >= GetInputCount() && n < GetConnectorCount();
}

CConnectorBase* CModuleRef::GetConnector(int n) const
{
    // The index checks also prove that the handle holds a component, so it can be used here
    // without a further test.
    if (IsInputIndex(n))
        return m_component->GetInput(n);
    if (IsOutputIndex(n))
        return m_component->GetOutput(n - GetInputCount());
    return nullptr;
}

PointF CModuleRef::GetConnectorViewPos(int n, float zoom) const
{
    CConnectorBase* connector = GetConnector(n);
    if (!connector)
        return PointF();
    const CPoint pos = connector->GetPos();
    // Connector positions are kept unzoomed; the view position is the plain product, so x = 40 at
    // zoom 1.5 gives 60.
    return PointF(static_cast<float>(pos.x) * zoom, static_cast<float>(pos.y) * zoom);
}

RectF CModuleRef::GetConnectorViewRect(int n, float zoom) const
{
    CConnectorBase* connector = GetConnector(n);
    if (!connector)
        return RectF();
    const RectF r = connector->GetHitRect();
    return RectF(r.X * zoom, r.Y * zoom, r.Width * zoom, r.Height * zoom);
}

int CModuleRef::HitTestConnector(const PointF& point, float zoom) const
{
    // Zoom is a divisor below, so zero and negative values are turned away first.
    if (!m_component || zoom <= 0.0f)
        return -1;
    // The point is brought back to unzoomed coordinates once, instead of scaling every hit
    // rectangle.
    const float x = point.X / zoom, y = point.Y / zoom;
    for (int n = 0; n < GetConnectorCount(); ++n) {
        CConnectorBase* connector = GetConnector(n);
        const RectF r = connector->GetHitRect();
        // The right and bottom edges are excluded, so a point on the border of two adjoining
        // rectangles belongs to one of them. The first hit in index order decides: an invisible
        // connector ends the search with -1, even if a later connector also covers the point.
        if (x >= r.X && x < r.X + r.Width && y >= r.Y && y < r.Y + r.Height)
            return connector->GetType() == ctInvisible ? -1 : n;
    }
    return -1;
}

CConnectorBase* CModuleRef::ConnectorAt(const PointF& point, float zoom) const
{
    // A miss gives -1, which is neither an input nor an output index, so GetConnector turns it
    // into null.
    return GetConnector(HitTestConnector(point, zoom));
}

CString CModuleRef::GetConnectorName(int n) const
{
    CConnectorBase* connector = GetConnector(n);
    if (!connector)
        return CString();
    // A module's connectors stand for port components inside it, so their names are looked up
    // there; other components use the connector's own name.
    CInstCustom* module = GetModule();
    if (!module)
        return connector->GetName();
    // Both pointers refer to the same port object: one reaches its port text, the other its
    // component label.
    const CModulePortState* port = nullptr;
    const CInst* portComponent = nullptr;
    if (IsInputIndex(n)) {
        CInstAllIn* in = module->GetInputPort(n);
        port = in;
        portComponent = in;
    } else {
        CInstAllOut* out = module->GetOutputPort(n - GetInputCount());
        port = out;
        portComponent = out;
    }
    if (!port)
        return CString();
    // The port text takes precedence, and the label serves when that text is empty.
    return port->GetPortText().IsEmpty() ? portComponent->GetLabel() : port->GetPortText();
}

CString CModuleRef::GetConnectorHint(int n) const
{
    // For a module the hint is the port's name, not the hint stored on the connector.
    if (IsModule())
        return GetConnectorName(n);
    CConnectorBase* connector = GetConnector(n);
    return connector ? connector->GetHint() : CString();
}

int CModuleRef::GetConnectorType(int n) const
{
    CConnectorBase* connector = GetConnector(n);
    // Zero stands for "no such connector"; GetInputType and GetOutputType also return it for an
    // index on the wrong side.
    return connector ? connector->GetType() : 0;
}

int CModuleRef::GetInputType(int n) const
{
    return IsInputIndex(n) ? GetConnectorType(n) : 0;
}

int CModuleRef::GetOutputType(int n) const
{
    return IsOutputIndex(n) ? GetConnectorType(n) : 0;
}

std::vector<int> CModuleRef::GetAllowedTypes(int n) const
{
    // The component counts each side from zero, so an output index has the input count subtracted:
    // with 2 inputs, index 3 asks about output 1.
    if (IsInputIndex(n))
        return m_component->GetAllowedInputTypes(static_cast<short>(n));
    if (IsOutputIndex(n))
        return m_component->GetAllowedOutputTypes(static_cast<short>(n - GetInputCount()));
    return {};
}

DWORD CModuleRef::GetOutputColour(int n, float intensity) const
{
    // Inputs and indexes out of range share one fixed value, and the index check makes the
    // unchecked GetConnector result usable.
    return IsOutputIndex(n) ? GetConnector(n)->GetColour(intensity) : 0x80000000;
}

bool CModuleRef::CanChangeConnectorType(int n) const
{
    if (IsInputIndex(n))
        return m_component->CanChangeInputType(static_cast<short>(n));
    if (IsOutputIndex(n))
        return m_component->CanChangeOutputType(static_cast<short>(n - GetInputCount()));
    return false;
}

bool CModuleRef::HasLinks(int n) const
{
    CConnectorBase* connector = GetConnector(n);
    return connector && connector->HasLinks();
}

bool CModuleRef::InputHasLinks(int i) const
{
    // Unlike HasLinks, this is false for an output index even when that output has links.
    return IsInputIndex(i) && m_component->GetInput(i)->HasLinks();
}

// ---- Connector changes -----------------------------------------------------------------------

void CModuleRef::SetConnectorType(int n, int type) const
{
    // The type is set through the component, addressed by its position on its side, and an index
    // outside both sides changes nothing.
    if (IsInputIndex(n))
        m_component->SetInputType(static_cast<short>(n), type);
    else if (IsOutputIndex(n))
        m_component->SetOutputType(static_cast<short>(n - GetInputCount()), type);
}

void CModuleRef::SetConnectorLabel(int n, const CString& text) const
{
    if (CConnectorBase* connector = GetConnector(n))
        connector->SetName(text);
}

bool CModuleRef::CanMoveConnector(int n, bool up) const
{
    // A connector moves only within its own side. With 2 inputs and 3 outputs, input 1 cannot go
    // down, output 2 cannot go up and index 4 is the last.
    if (IsInputIndex(n))
        return up ? n > 0 : n < GetInputCount() - 1;
    if (IsOutputIndex(n))
        return up ? n > GetInputCount() : n < GetConnectorCount() - 1;
    return false;
}

void CModuleRef::MoveConnector(int n, bool up) const
{
    if (!CanMoveConnector(n, up))
        return;
    const int step = up ? -1 : 1;
    if (IsInputIndex(n)) {
        // The component is told the old and new positions before the swap, while its list still
        // has the old order.
        m_component->OnInputMoved(static_cast<short>(n), static_cast<short>(n + step));
        // Only the owning pointers change places. The connector objects stay where they are in
        // memory, so pointers to them remain valid.
        std::swap(CConnectorLists::Inputs(*m_component)[static_cast<std::size_t>(n)],
                  CConnectorLists::Inputs(*m_component)[static_cast<std::size_t>(n + step)]);
        // After the swap both connectors still carry their former index and row; renumbering
        // brings these in line with the list.
        Renumber(*m_component, CConnectorLists::Inputs(*m_component));
    } else {
        const int o = n - GetInputCount();
        m_component->OnOutputMoved(static_cast<short>(o), static_cast<short>(o + step));
        std::swap(CConnectorLists::Outputs(*m_component)[static_cast<std::size_t>(o)],
                  CConnectorLists::Outputs(*m_component)[static_cast<std::size_t>(o + step)]);
        Renumber(*m_component, CConnectorLists::Outputs(*m_component));
    }
}

CConnectorIn* CModuleRef::InsertInput(int i) const
{
    if (!m_component)
        return nullptr;
    const int inputs = GetInputCount();
    // The new input goes below input i, so i must name an existing one. The value -1 is accepted
    // only when there are no inputs yet.
    if (!(i >= 0 && i < inputs) && !(i == -1 && inputs == 0))
        return nullptr;
    m_component->OnInputInserted(static_cast<short>(i + 1));
    // The new input takes the type of the one above it; the first input of a component starts as a
    // string.
    const int type = inputs > 0 ? m_component->GetInput(i)->GetType() : ctString;
    CConnectorIn* added =
        InsertAt(CConnectorLists::Inputs(*m_component), i + 1,
                 std::make_unique<CConnectorIn>(m_component, 0, 0, static_cast<short>(2 * i + FirstRow(m_component))));
    // The type is set by position, so the connector must already be in the list. Its row is
    // provisional until Renumber: with i = 1 and first row 3 it is made on row 5, then gets index
    // 2 and row 7.
    m_component->SetInputType(static_cast<short>(i + 1), type);
    Renumber(*m_component, CConnectorLists::Inputs(*m_component));
    return added;
}

CConnectorOut* CModuleRef::InsertOutput(int n) const
{
    if (!m_component)
        return nullptr;
    const int outputs = GetOutputCount();
    // Here -2 asks for the first output of a component that has none; otherwise n is the combined
    // index of the output above. With 2 inputs, n = 3 gives o = 1 and the new output lands at
    // position 2.
    const int o = n == -2 ? -1 : n - GetInputCount();
    // The test is on n itself, because n = -1 without inputs also gives o = -1 and must still be
    // refused.
    if (!(o >= 0 && o < outputs) && !(n == -2 && outputs == 0))
        return nullptr;
    m_component->OnOutputInserted(static_cast<short>(o + 1));
    const int type = outputs > 0 ? m_component->GetOutput(o)->GetType() : ctString;
    // Outputs sit two units in from the right edge: a width of 20 puts them at x = 18.
    const auto x = static_cast<short>(std::lround(GetGridRect().Width) - 2);
    CConnectorOut* added =
        InsertAt(CConnectorLists::Outputs(*m_component), o + 1,
                 std::make_unique<CConnectorOut>(m_component, 0, x, static_cast<short>(2 * o + FirstRow(m_component))));
    m_component->SetOutputType(static_cast<short>(o + 1), type);
    Renumber(*m_component, CConnectorLists::Outputs(*m_component));
    return added;
}

std::unique_ptr<CConnectorIn> CModuleRef::RemoveInput(int i) const
{
    if (!IsInputIndex(i))
        return nullptr;
    CInst* c = m_component;
    // The caller becomes the owner of the connector, with its links kept on it, and can hand both
    // back through ReinsertInput.
    return TakeOut(*c, CConnectorLists::Inputs(*c), i, [c](short at) { c->OnInputRemoved(at); });
}

std::unique_ptr<CConnectorOut> CModuleRef::RemoveOutput(int n) const
{
    // The value -1 means the first output; any other n is a combined index, so an input's index
    // gives a negative o and is refused below.
    const int o = n == -1 ? 0 : n - GetInputCount();
    if (!m_component || o < 0 || o >= GetOutputCount())
        return nullptr;
    CInst* c = m_component;
    return TakeOut(*c, CConnectorLists::Outputs(*c), o, [c](short at) { c->OnOutputRemoved(at); });
}

void CModuleRef::ReinsertInput(std::unique_ptr<CConnectorIn> connector) const
{
    if (!m_component || !connector)
        return;
    CInst* c = m_component;
    // The connector's own index decides where it goes, so callers pass no position. Ownership
    // returns to the component's list.
    PutBack(*c, CConnectorLists::Inputs(*c), std::move(connector), [c](short at) { c->OnInputInserted(at); });
}

void CModuleRef::ReinsertOutput(std::unique_ptr<CConnectorOut> connector) const
{
    if (!m_component || !connector)
        return;
    CInst* c = m_component;
    PutBack(*c, CConnectorLists::Outputs(*c), std::move(connector), [c](short at) { c->OnOutputInserted(at); });
}

// ---- Links -----------------------------------------------------------------------------------

CLink* CModuleRef::CreateLink(int outPin, const CModuleRef& target, int targetInput, bool notify, int outOrder,
                              int inOrder) const
{
    CInst* to = target.GetComponent();
    if (!m_component || !to)
        return nullptr;
    // The source pin is a combined index while the target is a plain input index. An input's index
    // as outPin makes o negative, which skips the step for spare connectors and then fails the
    // check below.
    const int o = outPin - GetInputCount();
    // Components with a growing number of connectors add a spare one here.
    if (outOrder >= 0 && o >= 0)
        m_component->GetOutputForLink(static_cast<short>(o));
    // This has to precede the index checks, since a connector added here can be the one the link
    // is meant for. Links made without a stored order skip it.
    if (inOrder >= 0 && targetInput >= 0)
        to->GetInputForLink(static_cast<short>(targetInput));
    CInstCustom* module = m_component->GetParent();
    // A link joins two components of one module: that module lists it.
    if (!module || to->GetParent() != module || !IsOutputIndex(outPin) || !target.IsInputIndex(targetInput))
        return nullptr;
    CConnectorOut* source = m_component->GetOutput(o);
    CConnectorIn* input = to->GetInput(targetInput);
    // The link is created only after all checks have passed, so a refused call leaves no half-made
    // link behind.
    auto* link = new CLink(module);
    link->SetFrom(source);
    // Each end is placed straight after it is connected, because PlaceLinkEnd takes the link out
    // of a list it must already be in.
    PlaceLinkEnd(link, source, outOrder, false);
    link->SetTo(input);
    PlaceLinkEnd(link, input, inOrder, true);
    // The module lists the link once both ends are set. With notify false, the connectors are not
    // told here that their links changed.
    module->GetContents().AddLink(link);
    if (notify) {
        input->OnLinksChanged();
        source->OnLinksChanged();
        input->OnLinksChanged();
    }
    return link;
}

bool CModuleRef::MoveLinkToInput(int i, const CModuleRef& target, int j) const
{
    CConnectorIn* from = m_component ? m_component->GetInputConnector(i) : nullptr;
    CConnectorIn* to = target.GetComponent() ? target.GetComponent()->GetInputConnector(j) : nullptr;
    // Moving to the same input is refused, and HasLinks makes the call to back() below valid.
    if (!from || !to || from == to || !from->HasLinks())
        return false;
    // The link that moves is the last in the input's order.
    CLink* link = from->GetLinks().back();
    CInstCustom* module = link->GetModule();
    // The link stays in the module whose list holds it.
    if (!module || target.GetComponent()->GetParent() != module)
        return false;
    // The link is off the module's list while its target changes and goes back once it points to
    // the new input.
    module->GetContents().RemoveLink(link);
    link->SetTo(to);
    module->GetContents().AddLink(link);
    // Three connectors are affected: the input that lost the link, the one that gained it, and the
    // source, whose link now leads elsewhere.
    from->OnLinksChanged();
    to->OnLinksChanged();
    if (CConnectorOut* source = link->GetSource())
        source->OnLinksChanged();
    return true;
}

bool CModuleRef::MoveLinkPosition(int i, int from, int to) const
{
    if (!IsInputIndex(i))
        return false;
    CConnectorIn* input = m_component->GetInput(i);
    // A move the input refuses returns before any notification.
    if (!input->MoveLink(from, to))
        return false;
    input->OnLinksChanged();
    return true;
}

CLinkRef CModuleRef::GetLastInputLink(int i) const
{
    // The check covers an empty handle, a bad index and an input without links, so back() is never
    // called on an empty list.
    if (!InputHasLinks(i))
        return CLinkRef();
    return CLinkRef(m_component->GetInput(i)->GetLinks().back());
}

CLink* CModuleRef::DetachLastInputLink(int i) const
{
    CLink* link = GetLastInputLink(i).GetLink();
    // The detached link is returned to the caller, who can pass it to ReattachLink; null means
    // there was nothing to detach.
    if (link)
        link->Detach(true);
    return link;
}

int CModuleRef::FindInputLinkPosition(int i, const CModuleRef& source, int outPin) const
{
    if (!IsInputIndex(i) || source.IsEmpty())
        return -1;
    const CLinkList& links = m_component->GetInput(i)->GetLinks();
    for (std::size_t l = 0; l < links.size(); ++l) {
        CConnectorOut* output = links[l]->GetSource();
        // Owner and pin must both match, as other components can have an output with the same
        // number. If several links match, the first in the input's order wins.
        if (output && output->GetOwner() == source.GetComponent() && links[l]->GetOutputPinNumber() == outPin)
            return static_cast<int>(l);
    }
    return -1;
}

CLink* CModuleRef::FindInputLink(int i, const CModuleRef& source, int outPin) const
{
    const int at = FindInputLinkPosition(i, source, outPin);
    // A position of zero or more proves that the handle and input are valid, so neither is checked
    // again.
    return at < 0 ? nullptr : m_component->GetInput(i)->GetLink(at);
}

CLink* CModuleRef::DetachInputLinkFrom(int i, const CModuleRef& source, int outPin) const
{
    CLink* link = FindInputLink(i, source, outPin);
    if (link)
        link->Detach(true);
    return link;
}

bool CModuleRef::ReattachLink(CLink* link)
{
    if (!link)
        return false;
    link->Reattach();
    return true;
}

bool CModuleRef::LinkJoinsMixedPolyEndPoints(const CModuleRef& a, int na, const CModuleRef& b, int nb)
{
    CConnectorBase* from = a.GetConnector(na);
    // The second connector must be an input, whereas the first may be on either side, which is why
    // it is kept as a base pointer.
    CConnectorIn* to = b.IsInputIndex(nb) ? b.GetComponent()->GetInput(nb) : nullptr;
    if (!from || !to)
        return false;
    const int ta = from->GetType(), tb = to->GetType();
    const bool polyA = IsConnectorTypeOfClass(ta, ctcPolyStream), polyB = IsConnectorTypeOfClass(tb, ctcPolyStream);
    // At least one end must be a poly stream and the other poly or open. Two open ends, such as a
    // template and a stream, return false without collecting anything.
    if (!(polyA && IsPolyOrOpen(tb)) && !(polyB && IsPolyOrOpen(ta)))
        return false;
    // One id serves both collecting calls, and both fill the same set, so the answer covers the
    // end points of the two sides together.
    const int id = a.GetComponent()->NewTriggerId();
    PolyStreamEndPointSet endPoints;
    if (from->IsInput())
        static_cast<CConnectorIn*>(from)->CollectPolyStreamEndPoints(id, endPoints);
    else
        static_cast<CConnectorOut*>(from)->CollectPolyStreamEndPoints(id, endPoints);
    // When both indexes name the same connector, its end points are already in the set.
    if (from != to)
        to->CollectPolyStreamEndPoints(id, endPoints);
    bool mixer = false, analyser = false;
    for (IPolyStreamEndPoint* endPoint : endPoints) {
        const PolyEndPointKind kind = GetPolyEndPointKind(endPoint);
        mixer = mixer || kind == pekMixer;
        analyser = analyser || kind == pekAnalyser;
    }
    // Either kind alone is no mix, however many end points there are; one of each is enough.
    return mixer && analyser;
}
