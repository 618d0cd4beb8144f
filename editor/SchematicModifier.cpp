/*
 * Attaches an engine to the schematic's editing model and handles the zoom and scroll offset of
 * the module on show. Neither value is kept here: reads and writes go through a handle to the
 * engine's viewed module, so they follow whichever module is shown. Zoom setters store the new
 * value first, then pass it on to the navigator and have the history panel refresh its current
 * picture. The scroll methods all end in SetViewOffset, which stores whole pixels.
 */
#include "editor/SchematicModifier.h"

#include "editor/SchematicWnd.h"
#include "editor/history/ModuleHistoryPanel.h"
#include "editor/history/NavigatorWnd.h"
#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "model/ModelPreferences.h"

#include <algorithm>
#include <cmath>

namespace {

// Halves move away from zero: 2.5 becomes 3 and -2.5 becomes -3.
float RoundHalfAway(float v)
{
    return static_cast<float>(std::lround(v));
}

} // namespace

// ---- Attachment --------------------------------------------------------------------------

void CSchematicModifier::AttachSynth(CSynth* synth)
{
    // The engine is stored first because RebuildHistory, called last, builds the path to the
    // module this engine shows.
    m_synth = synth;
    m_selection.clear();
    // Bookmarks name modules of the schematic that was shown before.
    m_functionKeys.clear();
    m_previousModule = CModuleRef();
    RebuildHistory();
}

CInstCustom* CSchematicModifier::GetShownModule() const
{
    return m_synth ? m_synth->GetViewedModule() : nullptr;
}

void CSchematicModifier::SetModified(bool modified)
{
    if (m_synth)
        m_synth->SetModified(modified);
}

bool CSchematicModifier::IsModified() const
{
    return m_synth && m_synth->IsModified();
}

CModuleRef CSchematicModifier::GetCurrentModule() const
{
    // Without an engine this wraps a null pointer, and the view getters call through that empty
    // handle without testing it.
    return CModuleRef(GetShownModule());
}

CModuleRef CSchematicModifier::GetRootModule() const
{
    return CModuleRef(m_synth ? m_synth->GetRootModule() : nullptr);
}

// ---- View ----------------------------------------------------------------------------------

float CSchematicModifier::GetZoom() const
{
    return GetCurrentModule().GetZoom();
}

PointF CSchematicModifier::GetViewOffset() const
{
    return GetCurrentModule().GetViewOffset();
}

PointF CSchematicModifier::ViewToSchematic(const PointF& point) const
{
    // Only the scroll offset is added; the result is still in pixels, and a caller wanting grid
    // units divides it by the zoom.
    const PointF o = GetViewOffset();
    return PointF(point.X + o.X, point.Y + o.Y);
}

RectF CSchematicModifier::ViewToSchematic(const RectF& rect) const
{
    const PointF o = GetViewOffset();
    return RectF(rect.X + o.X, rect.Y + o.Y, rect.Width, rect.Height);
}

PointF CSchematicModifier::SchematicToView(const PointF& point) const
{
    const PointF o = GetViewOffset();
    return PointF(point.X - o.X, point.Y - o.Y);
}

RectF CSchematicModifier::SchematicToView(const RectF& rect) const
{
    const PointF o = GetViewOffset();
    return RectF(rect.X - o.X, rect.Y - o.Y, rect.Width, rect.Height);
}

RectF CSchematicModifier::GetVisibleArea() const
{
    if (!m_wnd)
        return RectF();
    RECT client{};
    m_wnd->GetClientRect(&client);
    const PointF o = GetViewOffset();
    const float z = GetZoom();
    // With offset 80, zoom 8 and a client area 800 pixels wide, the left edge is grid unit 10 and
    // the width 100 units.
    return RectF((client.left + o.X) / z, (client.top + o.Y) / z, static_cast<float>(client.right - client.left) / z,
                 static_cast<float>(client.bottom - client.top) / z);
}

CSchematicModifier::~CSchematicModifier()
{
    if (CModuleHistoryPanel* panel = m_panelHost) {
        // The member is cleared before the panel is told, so a SetPanelHost(nullptr) made during
        // that call finds nothing to change and returns at once.
        m_panelHost = nullptr;
        panel->SetModifier(nullptr);
    }
    if (CNavigatorWnd* navigator = m_navigator) {
        m_navigator = nullptr;
        navigator->SetModifier(nullptr);
    }
}

void CSchematicModifier::SetPanelHost(CModuleHistoryPanel* panel)
{
    // Setting the same panel again stops here, which also ends the round when panel and model link
    // to each other.
    if (panel == m_panelHost)
        return;
    m_panelHost = panel;
    if (panel) {
        panel->Layout();
        panel->EnsureVisible(m_historyIndex, false);
    }
}

void CSchematicModifier::RefreshPanelHost(bool currentOnly)
{
    if (m_panelHost)
        m_panelHost->Refresh(currentOnly);
}

void CSchematicModifier::ClearPanelHostPending()
{
    if (m_panelHost)
        m_panelHost->SetRepaintPending(false);
}

void CSchematicModifier::SetNavigator(CNavigatorWnd* navigator)
{
    if (navigator == m_navigator)
        return;
    m_navigator = navigator;
    if (navigator)
        navigator->SetZoom(GetZoom());
}

void CSchematicModifier::SetZoom(float zoom)
{
    // Read before the module is changed, since the old zoom is stored nowhere else.
    const float old = GetZoom();
    const float wanted = std::max(zoom, 1.0f);
    GetCurrentModule().SetZoom(std::max(RoundHalfAway(wanted), 1.0f));
    if (m_wnd) {
        // Zoomed out below the default, a change only redraws.
        if (old >= GetModelPreferences().defaultZoom)
            m_wnd->ApplyZoomChange(old, wanted);
        else
            m_wnd->RedrawSchematic();
    }
    RefreshPanelHost(true);
    if (m_navigator)
        m_navigator->SetZoom(GetZoom());
}

void CSchematicModifier::ZoomAt(const PointF& offset, float zoom)
{
    // Unlike SetZoom, this makes no call on the window.
    GetCurrentModule().SetZoom(std::max(1.0f, RoundHalfAway(zoom)));
    if (m_synth)
        SetViewOffset(offset);
    if (m_navigator)
        m_navigator->SetZoom(GetZoom());
    RefreshPanelHost(true);
}

void CSchematicModifier::ResetZoom()
{
    GetCurrentModule().SetZoom(std::max(1.0f, RoundHalfAway(GetModelPreferences().defaultZoom)));
    if (m_synth)
        SetViewOffset(PointF());
    if (m_navigator)
        m_navigator->SetZoom(GetZoom());
    RefreshPanelHost(true);
}

// Rounds but does not limit the offset; the scrolling range is enforced in ScrollBy alone.
void CSchematicModifier::SetViewOffset(const PointF& offset)
{
    if (m_synth)
        GetCurrentModule().SetViewOffset(PointF(RoundHalfAway(offset.X), RoundHalfAway(offset.Y)));
}

void CSchematicModifier::ScrollBy(const PointF& delta)
{
    if (!m_synth)
        return;
    const PointF o = GetViewOffset();
    // At zoom 8 the limit is 1019 x 8 = 8152, so an offset of 8150 moved by 10 stops at 8152. A
    // zoom of at least 1 keeps the limit above 0, as std::clamp needs.
    const float limit = (kGridLimit - kScrollMargin) * GetZoom();
    SetViewOffset(PointF(std::clamp(o.X + delta.X, 0.0f, limit), std::clamp(o.Y + delta.Y, 0.0f, limit)));
}

void CSchematicModifier::ScrollTo(const PointF& offset, const PointF& gridDelta)
{
    // Stored first because ScrollBy starts from the offset it reads back. At zoom 8, offset 100
    // and a grid delta of 2 give 116; even a zero delta brings the offset into range.
    SetViewOffset(offset);
    const float z = GetZoom();
    ScrollBy(PointF(gridDelta.X * z, gridDelta.Y * z));
}
