#include "editor/SchematicWnd.h"
#include "editor/actions/ActionChangeCode.h"
#include "editor/actions/ActionChangeEdit.h"
#include "drawing/DrawingScopes.h"
#include "editor/toolbox/Toolbox.h"
#include "sound/devices/AsioHost.h"
#include "sound/devices/DirectSoundHost.h"

#include "engine/CodeChangeNotification.h"
#include "engine/EditChangeNotification.h"
#include "engine/Synth.h"
#include "engine/SynthMidiDevices.h"
#include "engine/SynthRunState.h"
#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/RunMode.h"
#include "model/ViewMouseEvent.h"
#include "platform/Cursor.h"
#include "platform/Sync.h"
#include "platform/WindowInput.h"
#include "sound/EngineMutex.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Gdiplus;

namespace {

// A render loop whose buffer cannot be made must not spin.
constexpr int kRenderAttempts = 3;
// Where the pointer goes when it leaves the window (schematic pixels).
constexpr float kPointerGone = -999.0f;
// Around the pan picture.
constexpr ARGB kPanBackground = 0xFFD8D8D8;
// Areas no larger than this are no area.
constexpr float kEpsilon = 1.1920929e-7f;
// Posted by a closed connector-type palette: it is deleted once its own
// handlers have returned.
constexpr UINT kDropPaletteMessage = 0x8000 + 0x2D1;

std::unique_ptr<ISchematicView> MakeSchematicWnd()
{
    return std::make_unique<CSchematicWnd>();
}

const bool g_registered = (SetSchematicViewMaker(&MakeSchematicWnd), true);

Rect ToRect(const RectF& r)
{
    const int left = static_cast<int>(std::lround(r.X));
    const int top = static_cast<int>(std::lround(r.Y));
    return Rect(left, top, static_cast<int>(std::lround(r.X + r.Width)) - left,
                static_cast<int>(std::lround(r.Y + r.Height)) - top);
}

bool Intersect(Rect& result, const Rect& a, const Rect& b)
{
    const int left = std::max(a.X, b.X), top = std::max(a.Y, b.Y);
    const int right = std::min(a.X + a.Width, b.X + b.Width), bottom = std::min(a.Y + a.Height, b.Y + b.Height);
    if (right <= left || bottom <= top)
        return false;
    result = Rect(left, top, right - left, bottom - top);
    return true;
}

} // namespace

namespace {

// GUI thread.
CSchematicWnd* CurrentSchematicWnd = nullptr;

} // namespace

CSchematicWnd* CSchematicWnd::GetCurrent()
{
    return CurrentSchematicWnd;
}

CSchematicWnd::~CSchematicWnd()
{
    m_alive.reset(); // an open context menu's choice no longer reaches this window
    if (CurrentSchematicWnd == this)
        CurrentSchematicWnd = nullptr;
    if (m_toolbox)
        m_toolbox->AttachSchematicWnd(nullptr);
    CWnd::DestroyWindow();
    m_undoStack.Clear();
    CSynth* synth = m_model.GetSynth();
    if (synth && synth->GetSchematicView() == this)
        synth->SetSchematicView(nullptr);
}

// ---- The window --------------------------------------------------------------------------

bool CSchematicWnd::CreateWindowUnder(HWND parent, int width, int height)
{
    return CreateEx(0, nullptr, "Window name", WS_CHILD | WS_VISIBLE, 0, 0, width, height, parent, 0) != FALSE;
}

int CSchematicWnd::OnCreate()
{
    m_renderTimer = m_updateTimer = m_crashTimer = m_recoveryTimer = 0; // the old window's timers went with it
    StartTimers();
    // The plug-in's panel shows no tooltips.
    if (GetRunMode() == 0)
        m_toolTip.Create(this);
    RegisterDropTarget();
    return 0;
}

void CSchematicWnd::OnDestroy()
{
    RevokeDropTarget();
    m_toolTip.DestroyWindow();
}

void CSchematicWnd::StartTimers()
{
    if (GetRunMode() == 0 && !m_crashTimer)
        m_crashTimer = SetTimer(kCrashTimer, kCrashPeriodMs, nullptr);
    StartRenderTimer();
    m_updateTimer = SetTimer(kUpdateTimer, kUpdatePeriodMs, nullptr);
}

void CSchematicWnd::Hide()
{
    ShowWindow(SW_HIDE);
    SetParent(nullptr);
}

void CSchematicWnd::Resize(int width, int height)
{
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
}

void CSchematicWnd::AttachSynth(CSynth* synth)
{
    // The panel edited on the last engine's schematic is not in this one.
    m_guiEditState.Reset();
    m_model.AttachSynth(synth);
    if (synth)
        synth->SetSchematicView(this);
}

void CSchematicWnd::OnSize(UINT /*type*/, int width, int height)
{
    m_frameBuffer.SetSize(width, height);
    m_staticBuffer.SetSize(width, height);
    RefreshPanelHost(true);
}

// ---- Timers ---------------------------------------------------------------------------------

void CSchematicWnd::StartRenderTimer()
{
    if (!m_renderTimer && m_hWnd)
        m_renderTimer = SetTimer(kRenderTimer, kRenderPeriodMs, nullptr);
}

void CSchematicWnd::StopRenderTimer()
{
    if (m_renderTimer)
        KillTimer(kRenderTimer);
    m_renderTimer = 0;
}

void CSchematicWnd::OnTimer(UINT_PTR id)
{
    CSynth* synth = m_model.GetSynth();
    if (!synth)
        return;
    switch (id) {
    case kRenderTimer: synth->GetScheduler().RunGuiEvents(); break;
    case kUpdateTimer:
        synth->GetRunState().PollDeferredItems();
        RedrawRect(TickConnectorHover());
        RedrawRect(TickLinkHover());
        break;
    case kCrashTimer: synth->CheckGeneratedCodeCrash(); break;
    case kRecoveryTimer: OnRecoveryTimer(); break;
    case kProposalDelayTimer:
    case kProposalBlinkTimer:
    case kProposalCommitTimer: OnProposalTimer(id); break;
    default: break;
    }
}

// ---- Painting -----------------------------------------------------------------------------

void CSchematicWnd::Render(Graphics* target, const Rect* area)
{
    ++m_renderCount;
    // Whatever is painted anew may have moved: the hit tests look again.
    m_model.InvalidateHitIndex();
    if (!m_renderTimer)
        StartRenderTimer();
    CViewLock lock(m_model.GetSynth());
    RECT client;
    GetClientRect(&client);
    const RectF clientF(0, 0, static_cast<REAL>(client.right), static_cast<REAL>(client.bottom));
    if (m_panPicture) {
        RenderPanView(target, clientF);
        return;
    }
    // While a gesture leaves the static layer as it is, its pixels are
    // copied, not drawn again; a part of the window is copied likewise.
    const bool staticKept = (m_mouseMode == kMouseSelectionDrag && !m_dragImageShown)
                            || (m_mouseMode >= kMouseLinkDrag && m_mouseMode <= kMousePanelMarquee);
    if (area || staticKept) {
        for (int i = 0; i < kRenderAttempts && !m_staticBuffer.DrawAreaTo(target, area); ++i)
            if (Graphics* g = m_staticBuffer.GetGraphics())
                m_model.DrawStaticLayer(*g, clientF);
    } else {
        for (int i = 0; i < kRenderAttempts && !m_staticBuffer.DrawCachedTo(target); ++i)
            if (Graphics* g = m_staticBuffer.GetGraphics())
                m_model.DrawStaticLayer(*g, clientF);
    }
    // The plug-in shows no overlays: its frame is the static layer.
    if (m_editing) {
        const RectF part = area ? RectF(static_cast<REAL>(area->X), static_cast<REAL>(area->Y),
                                        static_cast<REAL>(area->Width), static_cast<REAL>(area->Height))
                                : clientF;
        // The static layer leaves out what was selected when the band began;
        // what the band no longer selects shows again on top of it.
        if (m_mouseMode == kMouseMarquee) {
            CClipRectScope clip(target, part);
            m_model.DrawComponents(*target, m_marqueeBase);
        }
        // The button that adds the selection to the toolbox greys what it leaves out.
        const std::vector<CModuleRef>& selection = m_model.GetSelection();
        const bool moduleHighlight =
            m_model.GetCommandAt(m_hotCommand) == CSchematicModifier::AddToToolbox && m_hotCommandRect.Width > kEpsilon
            && m_hotCommandRect.Height > kEpsilon
            && std::any_of(selection.begin(), selection.end(), [](const CModuleRef& h) { return !h.IsModule(); });
        m_model.DrawOverlay(*target, part, m_mouseMode != kMouseMarquee, moduleHighlight,
                            m_mouseMode != kMouseSelectionDrag, m_mouseMode == kMouseMarquee);
        // The gestures' marks, only inside the part drawn anew.
        target->SetClip(part);
        DrawOverlay(*target);
        target->ResetClip();
    }
}

void CSchematicWnd::RenderPanView(Graphics* target, const RectF& client)
{
    SolidBrush background{Color(kPanBackground)};
    target->FillRectangle(&background, client);
    const PointF o = m_model.GetViewOffset();
    const int width = static_cast<int>(m_panPicture->GetWidth()), height = static_cast<int>(m_panPicture->GetHeight());
    const int left = std::max(static_cast<int>(o.X), 0), top = std::max(static_cast<int>(o.Y), 0);
    const int right = std::min(static_cast<int>(o.X + client.Width), width);
    const int bottom = std::min(static_cast<int>(o.Y + client.Height), height);
    if (right <= left || bottom <= top)
        return;
    const std::unique_ptr<Bitmap> part(
        m_panPicture->Clone(Rect(left, top, right - left, bottom - top), PixelFormat32bppARGB));
    if (part)
        target->DrawImage(part.get(), left - static_cast<int>(o.X), top - static_cast<int>(o.Y));
}

bool CSchematicWnd::SkipsPaint() const
{
    if (m_forcePaint || GetRunMode() != 0)
        return false;
    return (m_mouseMode == kMouseSelectionDrag && !m_dragImageShown)
           || (m_mouseMode >= kMouseLinkDrag && m_mouseMode <= kMouseResize) || !m_captured.IsEmpty()
           || IsPanelMouseMode() || m_panelArrowMove;
}

void CSchematicWnd::OnPaint()
{
    if (SkipsPaint()) {
        // The gesture's handlers draw what changes themselves; the paint
        // only takes the request.
        CPaintDC dc(this);
        return;
    }
    m_forcePaint = false;
    if (m_rebuildOnPaint) {
        RebuildBackBuffers();
        m_rebuildOnPaint = false;
    }
    // The plug-in's paint covers the whole window.
    Invalidate(FALSE);
    CPaintDC dc(this);
    Graphics g(dc.GetSafeHdc());
    for (int i = 0; i < kRenderAttempts && !m_frameBuffer.DrawCachedTo(&g); ++i)
        if (Graphics* frame = m_frameBuffer.GetGraphics())
            Render(frame, nullptr);
}

void CSchematicWnd::RedrawSchematic()
{
    m_model.InvalidateHitIndex();
    if (!m_model.GetSynth() || !m_hWnd)
        return;
    CViewLock lock(m_model.GetSynth());
    if (m_panPicture) {
        RECT client;
        GetClientRect(&client);
        RedrawRect(Rect(0, 0, client.right, client.bottom));
        return;
    }
    CClientDC dc(this);
    Graphics g(dc.GetSafeHdc());
    // The static layer and the frame are painted over whole (the layer's
    // opaque background, then the layer under the overlay): the buffers and
    // their cached copies are kept while the window's size holds.
    m_frameBuffer.Invalidate();
    m_staticBuffer.Invalidate();
    for (int i = 0; i < kRenderAttempts && !m_frameBuffer.DrawCachedTo(&g); ++i)
        if (Graphics* frame = m_frameBuffer.GetGraphics())
            Render(frame, nullptr);
}

void CSchematicWnd::RedrawSelectionArea()
{
    const RectF e = m_model.GetSelectionExtent(true);
    const int left = static_cast<int>(std::floor(e.X)), top = static_cast<int>(std::floor(e.Y));
    RedrawRect(Rect(left, top, static_cast<int>(std::ceil(e.X + e.Width)) - left + 1,
                    static_cast<int>(std::ceil(e.Y + e.Height)) - top + 1));
}

void CSchematicWnd::RedrawRect(const Rect& area)
{
    if (area.Width == 0 || area.Height == 0 || !m_hWnd)
        return;
    CViewLock lock(m_model.GetSynth());
    if (Graphics* frame = m_frameBuffer.GetGraphics()) {
        Render(frame, &area);
        CClientDC dc(this);
        Graphics g(dc.GetSafeHdc());
        m_frameBuffer.DrawAreaTo(&g, &area);
    }
}

void CSchematicWnd::RebuildBackBuffers()
{
    if (m_frameBuffer.GetWidth() <= 0 || m_frameBuffer.GetHeight() <= 0)
        return;
    m_frameBuffer.Release();
    m_staticBuffer.Release();
    m_frameBuffer.Recreate();
    if (Graphics* frame = m_frameBuffer.GetGraphics())
        Render(frame, nullptr);
}

void CSchematicWnd::DrawComponentPart(CInst* component, const Rect& area)
{
    m_model.InvalidateHitIndex();
    if (area.Width <= 0 || area.Height <= 0 || !m_hWnd)
        return;
    ++m_renderCount;
    Bitmap part(area.Width, area.Height, PixelFormat32bppARGB);
    {
        Graphics g(&part);
        g.TranslateTransform(static_cast<REAL>(-area.X), static_cast<REAL>(-area.Y));
        m_model.RedrawComponentArea(g,
                                    RectF(static_cast<REAL>(area.X), static_cast<REAL>(area.Y),
                                          static_cast<REAL>(area.Width), static_cast<REAL>(area.Height)),
                                    component);
    }
    CClientDC dc(this);
    Graphics window(dc.GetSafeHdc());
    window.DrawImage(&part, area.X, area.Y);
    m_rebuildOnPaint = true; // the buffers no longer match the screen
}

void CSchematicWnd::RedrawComponent(const CModuleRef& component)
{
    m_model.InvalidateHitIndex();
    CInst* c = component.GetComponent();
    if (m_redrawHeld || !c)
        return;
    const float z = m_model.GetZoom();
    RectF r = c->GetRect(z);
    if (c->IsScripted())
        r.Height += 4.25f * z;
    const PointF offset = m_model.GetViewOffset();
    r = RectF(r.X - 0.25f * z - offset.X, r.Y - 0.25f * z - offset.Y, r.Width + z, r.Height + 0.5f * z);
    DrawComponentPart(c, ToRect(r));
}

void CSchematicWnd::RedrawComponentRect(const CModuleRef& component, const RECT& area)
{
    m_model.InvalidateHitIndex();
    CInst* c = component.GetComponent();
    if (m_redrawHeld || !c)
        return;
    const float z = m_model.GetZoom();
    const int m = std::max(static_cast<int>(z * 0.125f), 1);
    const Rect grown(area.left - m, area.top - m, area.right - area.left + 2 * m, area.bottom - area.top + 2 * m);
    const PointF offset = m_model.GetViewOffset();
    RectF r = c->GetRect(z);
    r.Offset(-offset.X, -offset.Y);
    Rect part;
    if (Intersect(part, grown, ToRect(r)))
        DrawComponentPart(c, part);
}

void CSchematicWnd::RedrawComponentConnectors(const CModuleRef& component, bool widened)
{
    m_model.InvalidateHitIndex();
    CInst* c = component.GetComponent();
    if (!c)
        return;
    const float z = m_model.GetZoom(), e = 0.25f * z;
    const PointF offset = m_model.GetViewOffset();
    RectF r = c->GetRect(z);
    r.Offset(-offset.X, -offset.Y);
    RectF inputs(r.X - e, r.Y - e, 2 * z + 2 * e, r.Height + 2 * e);
    RectF outputs(r.X + r.Width - 2 * z - e, r.Y - e, 3 * z, r.Height + 2 * e);
    if (widened) {
        // Value texts beside the connectors: 25 units wide, kept inside the window.
        RECT client;
        GetClientRect(&client);
        const float right = inputs.X + inputs.Width;
        inputs.X = std::max(0.0f, right - 25 * z);
        inputs.Width = right - inputs.X;
        outputs.Width = std::min(25 * z, static_cast<float>(client.right) - outputs.X);
    }
    DrawComponentPart(c, ToRect(inputs));
    DrawComponentPart(c, ToRect(outputs));
}

// ---- Mouse ---------------------------------------------------------------------------------

PointF CSchematicWnd::ToSchematic(CPoint point) const
{
    return m_model.ViewToSchematic(PointF(static_cast<REAL>(point.x), static_cast<REAL>(point.y)));
}

bool CSchematicWnd::TakesMouse(CInst* component, const PointF& schematic) const
{
    if (!component)
        return false;
    const CModuleRef handle(component);
    const float z = m_model.GetZoom();
    // An item of the component, or the panel a module shows on its body:
    // that one takes the mouse in every run mode, the plug-in's panel too.
    return handle.HitTestItem(schematic, z) != nullptr
           || component->IsPointInGui(PointF(schematic.X / z - component->GetX(), schematic.Y / z - component->GetY()),
                                      0);
}

bool CSchematicWnd::Send(const CModuleRef& target, int kind, CPoint point, float wheel)
{
    return target.SendMouseEvent(kind, ToSchematic(point), m_model.GetZoom(), wheel);
}

void CSchematicWnd::OnLButtonDown(UINT flags, CPoint point)
{
    RelayToToolTip(WM_LBUTTONDOWN);
    m_noticeHint.Empty();
    m_noticeTitle.Empty();
    if (m_menuOpen) {
        m_menuOpen = false;
        RedrawSchematic();
    }
    SetFocus();
    SetCapture();
    m_leftDown = true;
    m_commandRun = false;
    m_prevMousePoint = m_mousePoint;
    m_mousePoint = point;
    if ((m_editing || m_navigation) && GetKeyState(VK_LMENU) < 0) {
        BeginPan(point);
        return;
    }
    CViewLock lock(m_model.GetSynth());
    const PointF p = ToSchematic(point);
    // The module pressed does not look for its copies until the release.
    if (m_editing)
        SuspendSyncUpdates(m_model.HitTestComponent(p));
    // A press on a command-bar button runs its command on the release.
    m_commandPress = m_editing || m_navigation ? m_model.HitTestCommandBar(p) : -1;
    if (m_commandPress >= 0)
        return;
    CInst* c = m_model.HitTestComponent(p).GetComponent();
    if (PanelPressAt(CModuleRef(c), point))
        return;
    if (m_mouseMode == kMouseIdle || m_mouseMode == kMouseSyncPainter) {
        if (!c && m_mouseMode == kMouseIdle && m_editing && PressOnLink(flags, point))
            return;
        if (c && m_mouseMode != kMouseSyncPainter && m_editing) {
            // The front panel edited on c's body takes presses inside it here.
            const CModuleRef handle(c);
            const float z = m_model.GetZoom();
            const bool onHandle = handle.CanResize() && handle.HitTestResizeHandle(p, z);
            CModuleRef owner;
            int connector = -1;
            if (!onHandle && GetRunMode() == 0 && m_model.HitTestConnector(p, owner, connector)
                && owner.GetComponent() == c)
                StartLinkDragAt(owner, connector, point);
            if (m_mouseMode == kMouseIdle && !onHandle && !m_model.IsSelected(handle) && PressOnLink(flags, point))
                return;
        }
        if (m_mouseMode == kMouseLinkDrag || m_mouseMode == kMouseLinkPoint) {
            UpdateHoverFeedback(point);
            return;
        }
    }
    if (!TakesMouse(c, p)) {
        if (m_editing)
            PressInEditor(flags, point);
        return;
    }
    if (c->WantsSchematicClicks())
        RedrawSchematic();
    if (!m_captured.GetComponent())
        m_captured = CModuleRef(c);
    Send(CModuleRef(c), CViewMouseEvent::leftPressed, point);
}

bool CSchematicWnd::PressOnLink(UINT flags, CPoint point)
{
    CLink* link = LinkUnderPoint(ToSchematic(point));
    if (!link)
        return false;
    const bool ctrl = (flags & MK_CONTROL) != 0, shift = (flags & MK_SHIFT) != 0;
    if (ctrl && !shift) {
        m_linkHover = true;
        m_hoverLink = CLinkRef(link);
        DeleteHoveredLink();
    } else if (shift && !ctrl) {
        StraightenLink(CLinkRef(link));
    } else {
        BeginLinkPointDrag(link, point);
    }
    UpdateHoverFeedback(point);
    return true;
}

void CSchematicWnd::OnLButtonUp(UINT /*flags*/, CPoint point)
{
    CViewLock lock(m_model.GetSynth());
    // A label edit opened by the press holds the mouse itself.
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    m_prevMousePoint = m_mousePoint;
    m_mousePoint = point;
    const int command = std::exchange(m_commandPress, -1);
    if (m_mouseMode == kMousePan) {
        EndPan();
    } else if (command >= 0) {
        // Only a release over the same button runs it.
        if (m_model.HitTestCommandBar(ToSchematic(point)) == command) {
            OnCommandBarClick(command);
            m_commandRun = true;
        }
        RedrawSchematic();
    } else if (m_captured.GetComponent()) {
        const CModuleRef holder = m_captured;
        Send(holder, CViewMouseEvent::pressEnded, point);
        if (m_captured.GetComponent())
            Send(holder, CViewMouseEvent::leftReleased, point);
        m_captured = CModuleRef();
        if (CSynth* synth = m_model.GetSynth())
            synth->ReleaseMouseCaptures();
    } else if (m_mouseMode == kMouseLinkDrag) {
        EndLinkDrag(PointF(static_cast<REAL>(point.x), static_cast<REAL>(point.y)));
    } else if (m_mouseMode == kMouseLinkPoint) {
        EndLinkPointDrag();
    } else if (m_mouseMode == kMouseSelectionDrag) {
        FinishSelectionDrag(point);
        RecordPendingLinkActions();
    } else if (m_mouseMode == kMouseMarquee || m_mouseMode == kMouseResize) {
        if (m_mouseMode == kMouseMarquee)
            EndMarquee();
        else
            EndSelectionResize();
        RedrawSchematic();
    } else if (IsPanelMouseMode()) {
        FrontPanelMouseUp(point);
    } else {
        const PointF p = ToSchematic(point);
        CInst* c = m_model.HitTestComponent(p).GetComponent();
        if (TakesMouse(c, p))
            Send(CModuleRef(c), CViewMouseEvent::leftReleased, point);
    }
    if (command < 0)
        DropLinkProposals();
    ResumeAllSyncUpdates();
    m_dragItems.clear();
    m_leftDown = false;
    UpdateHoverFeedback(point);
}

bool CSchematicWnd::SendDoubleClick(CPoint point, int press, int doubleClick)
{
    CViewLock lock(m_model.GetSynth());
    const PointF p = ToSchematic(point);
    CInst* c = m_model.HitTestComponent(p).GetComponent();
    if (!TakesMouse(c, p))
        return false;
    if (!m_captured.GetComponent())
        m_captured = CModuleRef(c);
    Send(CModuleRef(c), press, point);
    Send(CModuleRef(c), doubleClick, point);
    return true;
}

void CSchematicWnd::OnLButtonDblClk(UINT flags, CPoint point)
{
    // The second click of a double click on a command-bar button, or one
    // right after a command ran, does nothing more: it would leave or
    // enter a module under a bar that may have moved.
    if (std::exchange(m_commandRun, false)
        || ((m_editing || m_navigation) && m_model.HitTestCommandBar(ToSchematic(point)) >= 0))
        return;
    if (PanelDoubleClickAt(point))
        return;
    if (SendDoubleClick(point, CViewMouseEvent::leftPressed, CViewMouseEvent::leftDoubleClick) || !m_navigation)
        return;
    const CModuleRef under = m_model.HitTestComponent(ToSchematic(point));
    if (under.IsEmpty()) {
        LeaveModule();
        return;
    }
    if (under.IsModule() && m_model.IsSelected(under) && EnterSelectedModule())
        return;
    // One press stands for the double click: a second would toggle a
    // Shift-selection back and start the gesture twice.
    OnLButtonDown(flags, point);
}

void CSchematicWnd::OnRButtonDown(UINT /*flags*/, CPoint point)
{
    RelayToToolTip(WM_RBUTTONDOWN);
    if (m_captured.GetComponent())
        return;
    CViewLock lock(m_model.GetSynth());
    const PointF p = ToSchematic(point);
    CInst* c = m_model.HitTestComponent(p).GetComponent();
    // Over no component, a link under the pointer has its own menu.
    if (m_editing && !c && m_mouseMode == kMouseIdle)
        if (CLink* link = LinkUnderPoint(p); link && OpenLinkMenu(CLinkRef(link), point))
            return;
    if (m_editing && c) {
        // A connector whose type may change opens the type palette.
        CModuleRef owner;
        int connector = -1;
        if (m_model.HitTestConnector(p, owner, connector) && owner.GetComponent() == c
            && owner.CanChangeConnectorType(connector) && OpenConnectorPalette(owner, connector, point))
            return;
    }
    if (PanelRightClickAt(CModuleRef(c), point))
        return;
    if (!TakesMouse(c, p)) {
        // The editor's context menus: the selection's, or the background's.
        if (m_editing && c && !m_model.IsSelected(CModuleRef(c))) {
            m_model.ClearSelection();
            m_model.SetSelected(CModuleRef(c), true);
        }
        OpenContextMenu(point, CModuleRef(c));
        return;
    }
    if (c->WantsSchematicClicks())
        RedrawSchematic();
    m_captured = CModuleRef(c);
    // A press that no panel component takes may open the frame's menu.
    if (!Send(m_captured, CViewMouseEvent::rightPressed, point) && !m_editing && OpenFrameMenu(point))
        m_captured = CModuleRef();
}

void CSchematicWnd::OnRButtonUp(UINT /*flags*/, CPoint point)
{
    EndPan();
    if (!m_captured.GetComponent())
        return;
    CViewLock lock(m_model.GetSynth());
    Send(m_captured, CViewMouseEvent::rightReleased, point);
    CSynth* synth = m_model.GetSynth();
    if (!(synth && synth->GetCapturingComponent()))
        m_captured = CModuleRef();
}

void CSchematicWnd::OnRButtonDblClk(UINT /*flags*/, CPoint point)
{
    SendDoubleClick(point, CViewMouseEvent::rightPressed, CViewMouseEvent::rightDoubleClick);
}

void CSchematicWnd::OnMouseMove(UINT flags, CPoint point)
{
    ProcessMouseMove(flags, point.x, point.y, true);
}

void CSchematicWnd::RelayToToolTip(UINT message)
{
    // The tip makes its window on the first message it hears: only the
    // editor's window, which made it when it was created, passes them on.
    if (m_toolTip.GetSafeHwnd())
        m_toolTip.RelayEvent(message);
}

BOOL CSchematicWnd::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    RelayToToolTip(WM_MOUSEWHEEL);
    ScreenToClient(&point);
    const float steps = static_cast<float>(delta) / WHEEL_DELTA;
    {
        CViewLock lock(m_model.GetSynth());
        if (m_captured.GetComponent() && Send(m_captured, CViewMouseEvent::wheelCaptured, point, steps))
            return TRUE;
        if (!m_captured.GetComponent() && m_hovered.GetComponent()
            && Send(m_hovered, CViewMouseEvent::wheel, point, steps))
            return TRUE;
    }
    return WheelView(flags, steps, point) ? TRUE : FALSE;
}

void CSchematicWnd::OnMouseLeave()
{
    m_leaveTracked = false;
    if (!m_hovered.GetComponent() || m_captured.GetComponent())
        return;
    CViewLock lock(m_model.GetSynth());
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    Send(m_hovered, CViewMouseEvent::mouseMoved, cursor);
    const PointF offset = m_model.GetViewOffset();
    Send(m_hovered, CViewMouseEvent::mouseMoved,
         CPoint(static_cast<LONG>(kPointerGone - offset.X), static_cast<LONG>(kPointerGone - offset.Y)));
    m_hovered = CModuleRef();
}

void CSchematicWnd::OnSetFocus(HWND /*previous*/)
{
    // The plug-in's panel keeps the keys it is given: its host hands it no
    // key events, so the computer keyboard reaches the panel's components
    // only while the panel holds the focus.
    if (CurrentSchematicWnd == this)
        return;
    if (GetRunMode() == 0) {
        // Only the current window watches for crashes of generated code.
        if (CurrentSchematicWnd && CurrentSchematicWnd->m_crashTimer) {
            CurrentSchematicWnd->KillTimer(kCrashTimer);
            CurrentSchematicWnd->m_crashTimer = 0;
        }
        if (!m_crashTimer)
            m_crashTimer = SetTimer(kCrashTimer, kCrashPeriodMs, nullptr);
    }
    StartRenderTimer();
    FeedToolboxSelectionItems();
    CSynth* synth = m_model.GetSynth();
    if (synth && !synth->IsClosing()) {
        DirectSoundSetActiveEngine(synth);
        AsioSetActiveEngine(synth);
    }
    CurrentSchematicWnd = this;
}

bool CSchematicWnd::OpenConnectorPalette(const CModuleRef& component, int connector, CPoint point)
{
    m_toolTip.Hide();
    POINT screen{point.x, point.y};
    ClientToScreen(&screen);
    m_connectorPalette.reset();
    auto palette = std::make_unique<CIOModifierWnd>(component, connector);
    if (!palette->Create(this, screen))
        return false;
    palette->SetFocus();
    palette->SetCapture();
    m_connectorPalette = std::move(palette);
    return true;
}

void CSchematicWnd::IOModifierClosed(CIOModifierWnd* /*palette*/)
{
    if (m_hWnd)
        PostMessage(kDropPaletteMessage);
}

LRESULT CSchematicWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kDropPaletteMessage) {
        if (m_connectorPalette && m_connectorPalette->IsClosed())
            m_connectorPalette.reset();
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kAsioResetCommand) {
        if (CSynth* synth = m_model.GetSynth())
            synth->ResetAsio();
        return 0;
    }
    if (message == WM_COMMAND && wParam >= kFirstRecentCommand && wParam <= kLastLibraryCommand) {
        OnLibraryCommand(static_cast<UINT>(wParam));
        return 0;
    }
    if (message == WM_COMMAND && (OnViewOrderCommand(LOWORD(wParam)) || OnLinkCommand(LOWORD(wParam))))
        return 0;
    if (message == WM_HSCROLL) {
        OnHScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        return 0;
    }
    if (message == WM_NOTIFY && wParam == kEditChangeNotification && lParam)
        return OnEditChange(*reinterpret_cast<const CEditChangeRecord*>(lParam));
    if (message == WM_NOTIFY && wParam == kToolTipShowNotification) {
        // The tip is about to cover part of the window: the next paint draws it all anew.
        RebuildBackBuffers();
        return 1;
    }
    if (message == WM_NOTIFY && wParam == kCodeChangeNotification && lParam) {
        // The end of an edit in a component's code editor: a real change
        // becomes a step to undo, made under the engine lock.
        auto& record = *reinterpret_cast<CCodeChangeRecord*>(lParam);
        RebuildBackBuffers();
        const std::unique_ptr<CMultiLineStateData> before = std::move(record.before);
        const std::unique_ptr<CMultiLineStateData> after = std::move(record.after);
        if (record.component && before && after && !(*before == *after)) {
            CEngineLock lock;
            DoAction(std::make_unique<CActionChangeCode>(&m_model, CModuleRef(record.component), *before, *after));
        }
        RedrawSchematic();
        RefreshPanelHost(false);
        return 1;
    }
    return CWnd::OnMessage(message, wParam, lParam);
}

LRESULT CSchematicWnd::OnEditChange(const CEditChangeRecord& record)
{
    if (!m_editing || !record.component)
        return 0;
    const CModuleRef edited(record.component);
    if (record.before != record.after)
        DoAction(std::make_unique<CActionChangeEdit>(&m_model, edited, record.before, record.after));
    CSynth* synth = m_model.GetSynth();
    const bool engineHolds = synth && synth->GetCapturingComponent();
    if (record.endedByTab) {
        // The next edit field in the tab order opens, and the keys go there.
        RebuildBackBuffers();
        if (!engineHolds)
            m_captured = CModuleRef();
        if (GetKeyState(VK_SHIFT) < 0)
            m_model.SelectPreviousInTabOrder(edited);
        else
            m_model.SelectNextInTabOrder(edited);
    } else if (record.endedByClick) {
        // The click that ended the edit acts as well (it may open another field).
        if (!engineHolds)
            m_captured = CModuleRef();
        RebuildBackBuffers();
        ReplayPressAtCursor();
    } else {
        RedrawSchematic();
    }
    RefreshPanelHost(false);
    return 1;
}

void CSchematicWnd::OnKillFocus(HWND /*next*/)
{
    m_forcePaint = true;
    if (m_mouseMode == kMouseSelectionDrag) {
        // A drag cut short leaves no unrecorded move behind.
        PutSelectionBack(PointF());
        EndSelectionDrag();
        RecordPendingLinkActions();
    }
    // A link drag the release will not end makes nothing; a bend point
    // moved so far stays where it is shown, as a step to undo.
    if (m_mouseMode == kMouseLinkDrag) {
        m_mouseMode = kMouseIdle;
        UpdateLinkDropPreview();
        m_linkDrag = LinkDrag();
        RedrawSchematic();
    } else if (m_mouseMode == kMouseLinkPoint) {
        EndLinkPointDrag();
    }
    EndPan();
    ResumeAllSyncUpdates();
    StopProposalTimer();
    m_linkProposals.clear();
    m_acceptedProposals.clear();
    m_proposalBlinks = 0;
    if (!m_captured.GetComponent())
        return;
    CViewLock lock(m_model.GetSynth());
    Send(m_captured, CViewMouseEvent::pressEnded, m_mousePoint);
    m_captured = CModuleRef();
}
