/*
 * Implements the handle's own queries, geometry, texts, hit tests and mouse forwarding by checking
 * the borrowed pointer and then asking the component. Operations on module state go through
 * GetModule, so an empty handle and a non-module take the same early way out. Rectangles build on
 * one another: GetGridRect rounds, GetViewRect scales the result by the zoom, and the body
 * rectangle and the button and resize zones are cut from that. Points go the opposite way, divided
 * by the zoom before the component sees them. Many methods are const although they change the
 * component, because const here covers only the handle.
 */
#include "model/ModuleRef.h"

#include "model/ConnectorIn.h"
#include "model/EditTextTarget.h"
#include "model/Inst.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "model/PropertyLink.h"
#include "model/RunMode.h"
#include "model/ViewMouseEvent.h"
#include "drawing/DrawText.h"
#include "drawing/UiFont.h"

#include <algorithm>
#include <memory>
#include <cmath>

// Walks down from start one level per entry, beginning with the last. With the path {4, 2}, entry
// 2 is looked up in start's module and entry 4 in the module found there. An empty path gives
// start's own component, which then need not be a module. The create flag has no effect here.
bool CModuleRef::ResolvePath(const CModuleRef& start, const std::vector<int>& path, bool /*create*/)
{
    // Cleared first, so that every failing return leaves the handle empty instead of on its former
    // component.
    m_component = nullptr;
    CInst* current = start.m_component;
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
        // A null left by the previous step also fails this cast, so a missing component in
        // mid-path ends the walk here. The test is the class alone, not IsModule, so a step may
        // pass through a module-backed component that does not report itself as a module.
        auto* module = dynamic_cast<CInstCustom*>(current);
        if (module == nullptr)
            return false;
        CModuleContents& contents = module->GetContents();
        // Negative positions, like those at or past the count, are handed to GetPortSetMember with
        // their value unchanged.
        current = *step >= 0 && *step < contents.GetComponentCount() ? contents.GetComponent(*step)
                                                                     : module->GetPortSetMember(*step);
    }
    // Catches a last step that found nothing, which no further pass of the loop would notice, and
    // an empty start with an empty path.
    if (current == nullptr)
        return false;
    m_component = current;
    return true;
}

// ---- Identity ------------------------------------------------------------------------------

bool CModuleRef::IsBefore(const CModuleRef& other) const
{
    // Compares rounded positions, so two components whose places differ by less than the rounding
    // can count as equal. The order is strict, as a sort needs: neither of two equal places comes
    // before the other.
    const RectF a = GetGridRect(), b = other.GetGridRect();
    return a.X < b.X || (a.X == b.X && a.Y < b.Y);
}

CModuleRef CModuleRef::GetParent() const
{
    return CModuleRef(m_component ? m_component->GetParent() : nullptr);
}

short CModuleRef::GetTypeId() const
{
    return m_component ? m_component->GetTypeId() : 0;
}

bool CModuleRef::IsModule() const
{
    return m_component && m_component->IsModule();
}

CInstCustom* CModuleRef::GetModule() const
{
    // IsModule is asked before the cast, so a component of class CInstCustom that does not call
    // itself a module gives null, and every module operation below leaves it alone.
    return IsModule() ? dynamic_cast<CInstCustom*>(m_component) : nullptr;
}

// ---- Texts ---------------------------------------------------------------------------------

CString CModuleRef::GetLabel() const
{
    return m_component ? m_component->GetLabel() : CString();
}

CString CModuleRef::GetDescription() const
{
    return m_component ? m_component->GetDescription() : CString();
}

namespace {

// The second text of a module port; null for any other component.
CModulePortState* PortState(CInst* component)
{
    if (!component)
        return nullptr;
    if (component->GetTypeId() == CInstAllIn::kTypeId)
        return dynamic_cast<CInstAllIn*>(component);
    if (component->GetTypeId() == CInstAllOut::kTypeId)
        return dynamic_cast<CInstAllOut*>(component);
    return nullptr;
}

} // namespace

CString CModuleRef::GetEditText() const
{
    if (!m_component)
        return CString();
    const CString& label = m_component->GetLabel();
    const CModulePortState* port = PortState(m_component);
    // An empty port text means that no second text was given, so the bare label is shown. A name
    // left empty on purpose is stored as the marker instead, which keeps the two cases apart when
    // the text is edited and stored again.
    if (!port || port->GetPortText().IsEmpty())
        return label;
    if (port->GetPortText() == kEmptyPortText)
        return label + kEditTextSeparator;
    return label + kEditTextSeparator + port->GetPortText();
}

// The reverse of GetEditText for a port: its result, stored again unchanged, gives the same label
// and port text as long as the label itself holds no separator.
void CModuleRef::SetEditText(const CString& text) const
{
    if (!m_component)
        return;
    if (CModulePortState* port = PortState(m_component)) {
        // Only the first separator splits the text; a later one stays in the port text.
        const int at = text.Find(kEditTextSeparator);
        if (at < 0) {
            m_component->SetLabel(text);
            port->SetPortText(CString());
        } else {
            // The separator is two characters, a backslash and an n, hence the 2. In Gain,
            // separator, Level it stands at 4, so the label is the first four characters and the
            // port text starts at 6. A changed separator length must be changed here too.
            const CString second = text.Mid(at + 2);
            m_component->SetLabel(text.Left(at));
            port->SetPortText(second.IsEmpty() ? CString(kEmptyPortText) : second);
        }
        return;
    }
    // A target takes the whole text and the method ends, so neither the label nor the property
    // link is touched from here.
    if (auto* target = dynamic_cast<IEditTextTarget*>(m_component)) {
        target->SetEditText(text);
        return;
    }
    // The label is stored before the link is triggered, so that whatever the trigger reads is
    // already the new text.
    m_component->SetLabel(text);
    // The property panel shows its owner's label on its first input.
    if (m_component->IsPropertyOpen())
        if (CPropertyLink* link = m_component->GetProperty())
            link->Trigger(m_component->NewTriggerId(), 0);
}

bool IsEditorRunMode()
{
    return GetRunMode() == 0;
}

namespace {

// What a module-help component says: the text on its first input, each
// backslash-n written in it a line feed.
CString HelpText(CInst* help)
{
    CConnectorIn* input = help->GetInputCount() > 0 ? help->GetInput(0) : nullptr;
    if (!input)
        return CString();
    // The value is asked for under a fresh trigger id, as with the other reads and triggers
    // started from the handle.
    CString text = input->GetString(help->NewTriggerId());
    text.Replace("\\n", "\n");
    return text;
}

} // namespace

// Title and body are chosen in steps, and later steps override earlier ones. A help component
// replaces the title and empties the body; without one, a module's non-empty label replaces its
// type name, and the module sentence appears only if it contains something.
CString CModuleRef::GetTooltipText() const
{
    if (!m_component)
        return CString();
    CString title = m_component->GetName();
    CString text = m_component->GetDescription();
    CInstCustom* module = GetModule();
    if (module) {
        if (CInst* help = module->FindHelpComponent()) {
            title = HelpText(help);
            text.Empty();
        } else {
            if (!module->GetLabel().IsEmpty())
                title = module->GetLabel();
            if (module->GetContents().GetComponentCount() > 0)
                text = "Module component - these are built from low-level primitives and other modules. "
                       "Double-click to go inside";
        }
    }
    // Replaces whatever body was chosen so far, while the error warning below is appended to it.
    if (m_component->IsSuperseded())
        text = "SUPERCEDED\nThis component is either no longer supported or has been replaced by an updated version.";
    if (module && module->HasError())
        text += "\nWARNING: module contains one or more errors. Navigate inside and look for any Ruby components "
                "with errors, infinite loops (dotted red links) or sub modules which themselves show an error";
    return text.IsEmpty() ? title : title + "\n" + text;
}

// ---- Geometry ------------------------------------------------------------------------------

RectF CModuleRef::GetGridRect() const
{
    if (!m_component)
        return RectF();
    // Halves away from zero, as every rounding of the editor.
    const auto round = [](float v) { return static_cast<float>(std::lround(v)); };
    // Position and size are rounded separately, so the right edge is the sum of two rounded
    // values: X 1.5 and width 3.5 give 2 and 4, an edge at 6, although the unrounded edge is at 5.
    const RectF r = m_component->GetRect(1.0f);
    return RectF(round(r.X), round(r.Y), round(r.Width), round(r.Height));
}

RectF CModuleRef::GetViewRect(float zoom) const
{
    const RectF r = GetGridRect();
    return RectF(r.X * zoom, r.Y * zoom, r.Width * zoom, r.Height * zoom);
}

RectF CModuleRef::GetBodyViewRect(float zoom) const
{
    // A module of 20 by 10 grid units at zoom 8 is 160 by 80 pixels; with a panel shown its body
    // is 136 by 72.
    RectF r = GetViewRect(zoom);
    if (IsGuiVisible()) {
        r.Width -= 3 * zoom;
        r.Height -= zoom;
    }
    return r;
}

PointF CModuleRef::GetGuiOffset(float zoom) const
{
    return IsModule() ? PointF(2 * zoom, 0) : PointF();
}

void CModuleRef::DrawAtOffset(Gdiplus::Graphics& g, float zoom, const PointF& offset) const
{
    if (!m_component)
        return;
    // The move is undone by the opposite translation, not by restoring a saved state, so the
    // component's Draw must leave the transform as it found it.
    g.TranslateTransform(-offset.X, -offset.Y);
    m_component->Draw(g, zoom, 0);
    g.TranslateTransform(offset.X, offset.Y);
}

float CModuleRef::GetZoom() const
{
    const CInstCustom* module = GetModule();
    return module ? module->GetZoom() : kDefaultZoom;
}

void CModuleRef::SetZoom(float zoom)
{
    // The lower bound of 1 also keeps zero out of the module's zoom, by which points are divided
    // elsewhere in this class.
    if (CInstCustom* module = GetModule())
        module->SetZoom(std::max(zoom, 1.0f));
}

PointF CModuleRef::GetViewOffset() const
{
    const CInstCustom* module = GetModule();
    return module ? module->GetViewOffset() : PointF();
}

void CModuleRef::SetViewOffset(const PointF& offset)
{
    if (CInstCustom* module = GetModule())
        module->SetViewOffset(offset.X, offset.Y);
}

void CModuleRef::ResizeBy(float dx, float dy)
{
    if (!m_component)
        return;
    const RectF r = GetGridRect();
    // The change is rounded before it is added and the minimum applied last: width 10 with dx -9.4
    // gives 1, which becomes 2. The position is not touched.
    const float width = std::max(static_cast<float>(std::lround(dx)) + r.Width, 2.0f);
    const float height = std::max(static_cast<float>(std::lround(dy)) + r.Height, 2.0f);
    m_component->Resize(width, height);
}

void CModuleRef::ResizeTo(int width, int height)
{
    if (m_component)
        m_component->Resize(static_cast<float>(std::max(width, 2)), static_cast<float>(std::max(height, 2)));
}

void CModuleRef::MoveBy(int dx, int dy, int flags)
{
    if (m_component)
        m_component->MoveBy(dx, dy, flags);
}

// ---- Module queries and commands -----------------------------------------------------------

bool CModuleRef::HasGuiComponent() const
{
    const CInstCustom* module = GetModule();
    return module && module->GetCurrentGui();
}

bool CModuleRef::HasFrontPanelGuis() const
{
    const CInstCustom* module = GetModule();
    return module && module->CountFrontPanelGuis() > 0;
}

bool CModuleRef::HasPropertiesGui() const
{
    const CInstCustom* module = GetModule();
    return module && module->HasPropertiesGui();
}

bool CModuleRef::IsShowingProperties() const
{
    const CInstCustom* module = GetModule();
    return module && module->IsShowingProperties();
}

bool CModuleRef::IsStreamOnlyModule() const
{
    CInstCustom* module = GetModule();
    return module && module->IsStreamOnlyModule();
}

bool CModuleRef::LacksFrontPanel() const
{
    const CInstCustom* module = GetModule();
    if (!module)
        return false;
    // While the properties are shown, the current panel is the properties panel and says nothing
    // about a front panel, so the front panel is asked for directly.
    return module->IsShowingProperties() ? module->GetFrontPanelGui() == nullptr : module->GetCurrentGui() == nullptr;
}

bool CModuleRef::IsGuiVisible() const
{
    const CInstCustom* module = GetModule();
    return module && module->GetCurrentGui() != nullptr;
}

bool CModuleRef::IsFrontPanelActive() const
{
    const CInstCustom* module = GetModule();
    const CInstModuleGui* panel = module ? module->FindFrontPanelGui() : nullptr;
    return panel && panel->IsEnabled();
}

void CModuleRef::SetFrontPanelActive(bool active) const
{
    const CInstCustom* module = GetModule();
    // Uses the same lookup as IsFrontPanelActive, so both speak of the same port. Without one,
    // nothing is changed and the query answers false.
    if (CInstModuleGui* panel = module ? module->FindFrontPanelGui() : nullptr)
        panel->SetEnabled(active);
}

bool CModuleRef::GetPropertiesHold() const
{
    const CInstCustom* module = GetModule();
    return module && module->m_propertiesPinned;
}

void CModuleRef::SetPropertiesHold(bool hold) const
{
    if (CInstCustom* module = GetModule())
        module->m_propertiesPinned = hold;
}

void CModuleRef::RefreshPorts() const
{
    if (CInstCustom* parent = m_component ? m_component->GetParent() : nullptr) {
        // The ports are sorted first, so that the types are derived for the connectors in their
        // new order.
        parent->SortPorts();
        parent->UpdateInputTypes();
        parent->UpdateOutputTypes();
    }
}

void CModuleRef::CountContents(int& components, int& links) const
{
    // Both results are set before the module test, so the caller gets zeros for a non-module and
    // never its own old values.
    components = 0;
    links = 0;
    CInstCustom* module = GetModule();
    if (!module)
        return;
    CStatistics record;
    module->GetContents().CountStatistics(record, true, true, true, true);
    components = record.modules + record.others;
    links = record.links;
}

void CModuleRef::SuspendSyncUpdates() const
{
    // A plain flag, not a counter: after two suspensions a single resume switches the updates on
    // again.
    if (CInstCustom* module = GetModule())
        module->m_syncMarkSuppressed = true;
}

void CModuleRef::ResumeSyncUpdates() const
{
    if (CInstCustom* module = GetModule())
        module->m_syncMarkSuppressed = false;
}

bool CModuleRef::IsSyncSuspended() const
{
    const CInstCustom* module = GetModule();
    return module && module->m_syncMarkSuppressed;
}

void CModuleRef::ShowFrontPanel() const
{
    if (CInstCustom* module = GetModule())
        module->ShowFrontPanel();
}

void CModuleRef::ShowProperties() const
{
    if (CInstCustom* module = GetModule(); module && module->HasPropertiesGui())
        module->ShowProperties();
}

// ---- Hit zones -----------------------------------------------------------------------------

namespace {

// Left and top edges inclusive, right and bottom exclusive.
bool InSpan(const PointF& p, float left, float top, float right, float bottom)
{
    // Half-open spans let zones that share an edge meet without both claiming a point on it.
    return p.X >= left && p.X < right && p.Y >= top && p.Y < bottom;
}

} // namespace

bool CModuleRef::HitTestPropertiesButton(const PointF& point, float zoom) const
{
    if (GetRunMode() != 0 || !HasPropertiesGui())
        return false;
    const RectF r = GetViewRect(zoom);
    const float right = r.X + r.Width, bottom = r.Y + r.Height;
    // With the corner at (160, 80) and zoom 8, the button covers x from 136 up to 152 and y from
    // 64 up to 80. It ends where the resize handle begins, so the two never overlap.
    return InSpan(point, right - 3 * zoom, bottom - 2 * zoom, right - zoom, bottom);
}

bool CModuleRef::HitTestResizeHandle(const PointF& point, float zoom) const
{
    if (!CanResize())
        return false;
    const RectF r = GetViewRect(zoom);
    const float right = r.X + r.Width, bottom = r.Y + r.Height;
    // The extra pixel takes in points lying exactly on the right and bottom edges, which InSpan
    // would otherwise leave out.
    return InSpan(point, right - zoom, bottom - zoom, right + 1, bottom + 1);
}

RectF CModuleRef::GetLabelViewRect(Gdiplus::Graphics& g, float zoom) const
{
    if (!m_component)
        return RectF();
    const std::unique_ptr<Gdiplus::Font> font(CreateUiFont(kLabelFont, 1.1f * zoom));
    if (!font)
        return RectF();
    // The height comes from a fixed sample word, so an empty label still has an area that can be
    // clicked and edited.
    const float h = MeasureText(&g, "Dummy", font.get(), kLabelLayoutWidth).Height;
    const RectF label = m_component->GetLabelRect(PointF(m_component->GetX(), m_component->GetY()));
    // The area is 1.4 text heights tall and starts 0.3 of a height above the label's place.
    RectF r(label.X * zoom, label.Y * zoom - 0.3f * h, label.Width * zoom, 1.4f * h);
    const CString& text = m_component->GetLabel();
    if (!text.IsEmpty()) {
        const RectF size = MeasureText(&g, text, font.get(), kLabelLayoutWidth);
        // A longer label spreads equally to both sides of the area's centre.
        if (size.Width > r.Width)
            r.X -= (size.Width - r.Width) / 2;
        // Applies to short labels too, whose area shrinks to the text plus a margin. A text 120
        // wide and 10 high in an area 80 wide moves the left edge by 20 and gives a width of 126.
        r.Width = size.Width + 0.6f * size.Height;
    }
    return r;
}

bool CModuleRef::HitTestLabel(Gdiplus::Graphics& g, const PointF& point, float zoom) const
{
    if (!IsEditorRunMode() || !m_component)
        return false;
    const RectF r = GetLabelViewRect(g, zoom);
    return InSpan(point, r.X, r.Y, r.X + r.Width, r.Y + r.Height);
}

PointF CModuleRef::ToComponent(const PointF& point, float zoom) const
{
    // The zoom is divided out before the position, which is in grid units, is subtracted: point
    // (100, 60) at zoom 8 on a component at (10, 5) gives (2.5, 2.5).
    return PointF(point.X / zoom - static_cast<float>(m_component->GetX()),
                  point.Y / zoom - static_cast<float>(m_component->GetY()));
}

CHitRecord* CModuleRef::HitTestItem(const PointF& point, float zoom) const
{
    return m_component ? m_component->HitTestItem(ToComponent(point, zoom)) : nullptr;
}

bool CModuleRef::IsPointInGui(const PointF& point, float zoom) const
{
    return IsEditorRunMode() && m_component && m_component->IsPointInGui(ToComponent(point, zoom), 0);
}

// ---- Mouse forwarding ----------------------------------------------------------------------

bool CModuleRef::SendMouseEvent(int kind, const PointF& point, float zoom, float wheel,
                                const std::vector<CString>& files) const
{
    if (!m_component)
        return false;
    CViewMouseEvent event;
    event.m_kind = kind;
    // Unlike in HitTestItem, the component's position is not subtracted, so the receiver gets a
    // point of the schematic and not one relative to itself.
    event.m_point = PointF(point.X / zoom, point.Y / zoom);
    event.m_zoom = zoom;
    if (kind == CViewMouseEvent::wheel || kind == CViewMouseEvent::wheelCaptured)
        event.m_wheel = wheel;
    // A range test, so the file kinds must keep consecutive values in the enumeration, from
    // dragged over to dropped.
    if (kind >= CViewMouseEvent::filesDraggedOver && kind <= CViewMouseEvent::filesDropped)
        event.m_droppedFiles = files;
    m_component->OnItemClick(event);
    return event.m_handled;
}

// ---- Forwarders ----------------------------------------------------------------------------

bool CModuleRef::IsScripted() const
{
    return m_component && m_component->IsScripted();
}

bool CModuleRef::CanResize() const
{
    return m_component && m_component->CanResize();
}

bool CModuleRef::IsProperty() const
{
    return m_component && m_component->IsProperty();
}

bool CModuleRef::IsPropertyOpen() const
{
    return m_component && m_component->IsPropertyOpen();
}

bool CModuleRef::IsEditBase() const
{
    return m_component && m_component->IsEditBase();
}

bool CModuleRef::WantsSchematicClicks() const
{
    return m_component && m_component->WantsSchematicClicks();
}

bool CModuleRef::HasError() const
{
    return m_component && m_component->HasError();
}

void CModuleRef::ApplyEdit() const
{
    if (m_component)
        m_component->ApplyEdit();
}

void CModuleRef::ToggleProperties() const
{
    if (m_component)
        m_component->ToggleProperties();
}
