// The Ruby component on panels: a draw request on a View input becomes a
// call of the code's draw method with a View, mouse events and position
// queries calls of its mouse handlers, and everything goes on to the View
// outputs. Panel calls arrive on the GUI thread and wait while the Ruby
// thread runs the handler.

#include "components/gui/ViewGeometry.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/ViewMouseEvent.h"
#include "platform/GdiplusGraphics.h"
#include "ruby/InstRubyEdit.h"
#include "ruby/RubyApi.h"
#include "ruby/RubyView.h"
#include "ruby/RubyWorkItems.h"

#include <iterator>

namespace {

// The cursor names that mouseCursor may answer (lower case) and their kinds.
constexpr struct {
    // Compared with a lower-cased name in CursorKindOf, so an entry with a capital letter would
    // never match.
    const char* name;
    int kind;
} kCursorNames[] = {
    {"ibeam", 1},        {"pointer", 2},  {"handpointer", 3}, {"move", 4},      {"pointeradd", 5},  {"pointerdel", 6},
    {"smallpointer", 7}, {"resizeew", 8}, {"resizens", 9},    {"handopen", 10}, {"handclosed", 11}, {"crosshair", 12},
    {"deny", 13},        {"hidden", 14},  {"none", 14},       {"null", 14},
};

// The handlers of the event kinds 0 to 10.
constexpr RubyHandler kKindHandlers[] = {
    RubyHandler::MouseLDown,        RubyHandler::MouseLUp,   RubyHandler::MouseLUpCaptured,   RubyHandler::MouseMove,
    RubyHandler::MouseMoveCaptured, RubyHandler::MouseRDown, RubyHandler::MouseRUp,           RubyHandler::MouseLDouble,
    RubyHandler::MouseRDouble,      RubyHandler::MouseWheel, RubyHandler::MouseWheelCaptured,
};

// The enum value is the index into kRubyHandlerNames, so the two must keep the same order.
const char* NameOf(RubyHandler handler)
{
    return kRubyHandlerNames[static_cast<int>(handler)];
}

// A handler's answer claims the event when it is the Integer 1 or true.
bool Claims(const CTypedValue& result)
{
    // Stricter than SaysInside: an Integer 2 puts the point inside but claims no event, and nil, a
    // String or a Float does neither.
    return (result.GetType() == ctBoolean && result.GetBoolean())
           || (result.GetType() == ctInt && result.GetInt() == 1);
}

// isInMousePoint's answer: true or any Integer but 0.
bool SaysInside(const CTypedValue& result)
{
    return (result.GetType() == ctBoolean && result.GetBoolean())
           || (result.GetType() == ctInt && result.GetInt() != 0);
}

int CursorKindOf(CString name)
{
    // Lower-casing the by-value copy makes the names case-insensitive: "HandOpen" gives 10. A name
    // not in the table gives 0, the same as no cursor answer at all.
    name.MakeLower();
    for (const auto& row : kCursorNames)
        if (name == row.name)
            return row.kind;
    return 0;
}

bool InsideArea(const PointF& p, const RectF& area)
{
    // Only the size is compared, so the point must be relative to the area's own corner. The right
    // and bottom edges are outside: with Width 10, X 9.9 is in and X 10 is out.
    return p.X >= 0 && p.X < area.Width && p.Y >= 0 && p.Y < area.Height;
}

} // namespace

// ---- Drawing --------------------------------------------------------------------------------

void CInstRubyEdit::L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                             const RectF* update)
{
    // These conditions guard only the code's own drawing; the View outputs are drawn in either
    // case.
    if (m_hasRubyObject && HasHandler(RubyHandler::Draw) && gui::IsDrawableCall(x, y, zoom)) {
        CConnectorIn* input = GetInput(index);
        // Shared ownership, because the event and the View keep the surface while the Ruby thread
        // may still be drawing after this method has stopped waiting.
        auto surface = std::make_shared<CRubyDrawSurface>();
        surface->graphics = &g;
        surface->gridStep = zoom;
        surface->x = x;
        surface->y = y;
        if (const RectF* area = input ? input->GetViewArea(id) : nullptr) {
            surface->width = area->Width;
            surface->height = area->Height;
        }
        // What the code may change is put back after it drew.
        Gdiplus::Region clip;
        g.GetClip(&clip);
        Gdiplus::Matrix transform;
        g.GetTransform(&transform);
        const Gdiplus::SmoothingMode smoothing = g.GetSmoothingMode();
        const Gdiplus::TextRenderingHint hint = g.GetTextRenderingHint();
        // Prepending shifts the code's coordinates before the caller's transform applies: with x
        // 5, a point drawn at 5 lands where 0 would have landed.
        if (x != 0 || y != 0)
            g.TranslateTransform(-x, -y, Gdiplus::MatrixOrderPrepend);
        PostRubyEvent(
            std::make_unique<CTimedEventRunRubyDraw>(this, index, input ? input->GetName() : CString(), surface));
        // The Ruby thread may still be inside draw when the wait gave up.
        surface->Withdraw();
        // The transform is restored before the clip, because GDI+ reads a clip region in the
        // current world coordinates and this one was taken under the old transform.
        g.SetTransform(&transform);
        g.SetClip(&clip, Gdiplus::CombineModeReplace);
        g.SetSmoothingMode(smoothing);
        g.SetTextRenderingHint(hint);
    }
    // Drawn after the code's draw, so what lies behind the outputs appears on top of it, the last
    // output uppermost.
    for (auto& output : m_outputs)
        if (output->GetType() == ctView)
            output->Draw(id, g, x, y, zoom, update);
}

// The receiving end of the event that L2R_Draw posts. The handler and the Ruby object are checked
// again, as the code may have changed since the event was posted.
void CInstRubyEdit::CallDraw(int index, const CString& name, const std::shared_ptr<CRubyDrawSurface>& surface)
{
    if (!surface)
        return;
    if (!HasHandler(RubyHandler::Draw) || NIL_P(GetRubyObject())) {
        surface->Withdraw();
        return;
    }
    RubyValue view = qmruby::NewView(surface);
    const CTypedValue arguments[] = {CTypedValue::ConnectorReference(index, name), CTypedValue::Value(view)};
    CallMethod(nullptr, "draw", 2, arguments);
    // Keeps the View reachable for Ruby's garbage collector until the call has returned; without
    // it the compiler could drop the last reference to it earlier.
    RB_GC_GUARD(view);
    surface->Withdraw();
}

// ---- Mouse --------------------------------------------------------------------------------

namespace {

// The connector argument of the handlers: the input's index and label.
CTypedValue ConnectorOf(CInst& component, short index)
{
    CConnectorIn* input = component.GetInput(index);
    return CTypedValue::ConnectorReference(index, input ? input->GetName() : CString());
}

} // namespace

// Tells whether the point belongs to this component or to something behind its View outputs. In
// the second case below is set and isInMousePoint is not asked; a true answer with below null
// means that the code itself claimed the point.
bool CInstRubyEdit::HasMousePoint(int id, const PointF& point, short index, CHitRecord*& below)
{
    below = nullptr;
    // Runs backwards because L2R_Draw draws the outputs forwards: the one drawn last lies on top
    // and is asked first.
    for (auto output = m_outputs.rbegin(); output != m_outputs.rend(); ++output)
        if ((*output)->GetType() == ctView)
            if ((below = (*output)->GetMousePositionInfo(id, point)) != nullptr)
                return true;
    if (!HasHandler(RubyHandler::IsInMousePoint))
        return false;
    const CTypedValue arguments[] = {ConnectorOf(*this, index), CTypedValue::Float(point.X),
                                     CTypedValue::Float(point.Y)};
    return SaysInside(CallMethodSync(NameOf(RubyHandler::IsInMousePoint), 3, arguments));
}

CHitRecord* CInstRubyEdit::L2R_GetMousePositionInfo(int id, const PointF& point, short index)
{
    CHitRecord* below = nullptr;
    if (!HasMousePoint(id, point, index, below))
        return nullptr;
    // A hit behind an output brings its own record, so this component's cursor and tooltip
    // handlers are not called for it.
    if (below)
        return below;
    const CTypedValue arguments[] = {ConnectorOf(*this, index), CTypedValue::Float(point.X),
                                     CTypedValue::Float(point.Y)};
    // m_panelHit is reused by every query, so the last answer is cleared first; otherwise an old
    // cursor or hint would remain when a handler is absent or answers with another type.
    m_panelHit.m_cursor = 0;
    m_panelHit.m_hint.Empty();
    if (HasHandler(RubyHandler::MouseCursor)) {
        const CTypedValue cursor = CallMethodSync(NameOf(RubyHandler::MouseCursor), 3, arguments);
        // An Integer is taken as the cursor kind unchecked against the table; only a String goes
        // through CursorKindOf.
        if (cursor.GetType() == ctInt)
            m_panelHit.m_cursor = cursor.GetInt();
        else if (cursor.GetType() == ctString)
            m_panelHit.m_cursor = CursorKindOf(cursor.GetText());
    }
    if (HasHandler(RubyHandler::MouseTooltip)) {
        const CTypedValue tooltip = CallMethodSync(NameOf(RubyHandler::MouseTooltip), 3, arguments);
        if (tooltip.GetType() == ctString)
            m_panelHit.m_hint = tooltip.GetText();
    }
    return &m_panelHit;
}

void CInstRubyEdit::UpdateHover(int id, const PointF& point, short index)
{
    CConnectorIn* input = GetInput(index);
    const RectF* area = input ? input->GetViewArea(id) : nullptr;
    if (!area)
        return;
    const bool inside = InsideArea(point, *area);
    // Only a crossing of the edge goes on, so repeated moves on one side call neither mouseEnter
    // nor mouseLeave again.
    if (inside == m_hoverInside)
        return;
    m_hoverInside = inside;
    const RubyHandler handler = inside ? RubyHandler::MouseEnter : RubyHandler::MouseLeave;
    if (HasHandler(handler)) {
        const CTypedValue connector = ConnectorOf(*this, index);
        CallMethodSync(NameOf(handler), 1, &connector);
    }
}

void CInstRubyEdit::L2R_MouseEvent(int id, CViewMouseEvent& event, short index)
{
    // Each View output gets the event before the code does, and an event that one of them handled
    // goes no further than here.
    for (auto& output : m_outputs)
        if (output->GetType() == ctView)
            output->MouseEvent(id, event);
    if (event.m_handled || !m_hasRubyObject)
        return;
    const PointF point = event.m_point;
    const CTypedValue connector = ConnectorOf(*this, index);
    const CTypedValue x = CTypedValue::Float(point.X), y = CTypedValue::Float(point.Y);
    const auto call = [&](RubyHandler handler, const CTypedValue& last) {
        const CTypedValue arguments[] = {connector, x, y, last};
        // The fourth argument is passed only when it holds a value: the files of a drag or the
        // wheel's movement. Plain button and move handlers get three.
        const int count = last.HasValue() ? 4 : 3;
        return Claims(CallMethodSync(NameOf(handler), count, arguments));
    };

    const int kind = event.m_kind;
    if (kind == CViewMouseEvent::filesDraggedOver || kind == CViewMouseEvent::fileDragLeft
        || kind == CViewMouseEvent::filesDropped) {
        CConnectorIn* input = GetInput(index);
        const RectF* area = input ? input->GetViewArea(id) : nullptr;
        const bool inside = area && InsideArea(point, *area);
        const CTypedValue files = CTypedValue::Strings(event.m_droppedFiles);
        if (kind == CViewMouseEvent::filesDropped) {
            if (inside && HasHandler(RubyHandler::MouseDrop) && call(RubyHandler::MouseDrop, files))
                event.m_handled = true;
            // A drop ends the drag whether or not the code took the files, so no mouseDragLeave
            // follows for it.
            m_dragOver = false;
        } else if (kind == CViewMouseEvent::fileDragLeft) {
            if (HasHandler(RubyHandler::MouseDragLeave) && call(RubyHandler::MouseDragLeave, files))
                event.m_handled = true;
            m_dragOver = false;
        } else if (inside) {
            if (HasHandler(RubyHandler::MouseDragOver) && call(RubyHandler::MouseDragOver, files))
                event.m_handled = true;
            // The event was unhandled on arrival, so this becomes true only when mouseDragOver
            // claimed the files. Only then does moving out of the area call mouseDragLeave below.
            m_dragOver = event.m_handled;
        } else if (m_dragOver) {
            // The answer is ignored here: the pointer is already outside, so the event stays
            // unhandled for others.
            if (HasHandler(RubyHandler::MouseDragLeave))
                call(RubyHandler::MouseDragLeave, files);
            m_dragOver = false;
        }
        // Drag kinds end here and never reach the handler table below.
        return;
    }

    // Hovering is followed before the handler test, so mouseEnter and mouseLeave work in code that
    // defines no move handler.
    if (kind == CViewMouseEvent::mouseMoved || kind == CViewMouseEvent::moved)
        UpdateHover(id, point, index);
    // The kind is used directly as an index into kKindHandlers, so any value outside the table has
    // to stop here.
    if (kind < 0 || kind >= static_cast<int>(std::size(kKindHandlers)))
        return;
    const RubyHandler handler = kKindHandlers[kind];
    if (!HasHandler(handler))
        return;
    const bool captured =
        kind == CViewMouseEvent::pressEnded || kind == CViewMouseEvent::moved || kind == CViewMouseEvent::wheelCaptured;
    // Only whether the point is inside: the cursor and the tooltip are the
    // position query's.
    CHitRecord* below = nullptr;
    // Captured events skip the position test and reach the code wherever the pointer is. The
    // others need a hit: without isInMousePoint and with nothing hit behind an output, mouseLDown,
    // for one, is not called.
    if (!captured && !HasMousePoint(id, point, index, below))
        return;
    const bool wheel = kind == CViewMouseEvent::wheel || kind == CViewMouseEvent::wheelCaptured;
    if (call(handler, wheel ? CTypedValue::Float(event.m_wheel) : CTypedValue()))
        event.m_handled = true;
}

// ---- The view's area and what goes on below ---------------------------------------------------

void CInstRubyEdit::L2R_ViewAreaChanged(int id, short index)
{
    CConnectorIn* input = GetInput(index);
    // The code is told only when it defines viewSize and the input has an area for this id; the
    // outputs are told in either case.
    const RectF* reported = input && HasHandler(RubyHandler::ViewSize) ? input->GetViewArea(id) : nullptr;
    if (reported) {
        const RectF area = *reported;
        const CTypedValue arguments[] = {ConnectorOf(*this, index), CTypedValue::Float(area.X),
                                         CTypedValue::Float(area.Y), CTypedValue::Float(area.Width),
                                         CTypedValue::Float(area.Height)};
        CallMethodSync(NameOf(RubyHandler::ViewSize), 5, arguments);
    }
    for (auto& output : m_outputs)
        if (output->GetType() == ctView)
            output->ViewAreaChanged(id);
}

// The component adds no item of its own; the list is filled by what lies behind its View outputs.
void CInstRubyEdit::L2R_GetGuiItems(int id, CGuiItemList* items, short /*index*/)
{
    for (auto& output : m_outputs)
        if (output->GetType() == ctView)
            output->GetGuiItems(id, items);
}

void CInstRubyEdit::L2R_GetWirelessOuts(int id, InstList& transmitters, short /*index*/)
{
    for (auto& output : m_outputs)
        if (output->GetType() == ctView)
            output->GetWirelessOuts(id, transmitters);
}
