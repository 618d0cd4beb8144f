// The engine's view services: redraw requests on their way to the
// schematic window, the dirty rectangles that any thread may queue and the
// GUI thread flushes every 10 ms, the viewed module, the mouse captures and
// the editor-open state.
//
// Window calls run on the window layer's thread only. A request from another
// thread, or from a GUI thread that cannot take the view mutex at once (it
// may hold EngineMutex, which comes after the view mutex, EngineMutex.h), is
// queued as a dirty rectangle and drawn by the next flush.

#include "engine/Preferences.h"
#include "engine/SchematicView.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "platform/MessageLoop.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cmath>

namespace {

// Widths and heights at or below this count as empty: the whole component.
constexpr float kEmptyExtent = 1.1920929e-7f;

bool IsEmpty(const RectF& r)
{
    return r.Width <= kEmptyExtent || r.Height <= kEmptyExtent;
}

bool Overlaps(const RectF& a, const RectF& b)
{
    return a.X + a.Width > b.X && a.Y + a.Height > b.Y && b.X + b.Width > a.X && b.Y + b.Height > a.Y;
}

RectF BoundingBox(const RectF& a, const RectF& b)
{
    const float left = std::min(a.X, b.X);
    const float top = std::min(a.Y, b.Y);
    const float right = std::max(a.X + a.Width, b.X + b.Width);
    const float bottom = std::max(a.Y + a.Height, b.Y + b.Height);
    return RectF(left, top, right - left, bottom - top);
}

int NavigatorUpdates()
{
    return CPreferences::Get().m_navigatorUpdates;
}

// Holds the view mutex when it could be taken without waiting.
class CViewTryLock {
public:
    explicit CViewTryLock(CMutex& mutex) : m_mutex(mutex), m_held(mutex.Lock(0) != FALSE) {}
    ~CViewTryLock()
    {
        if (m_held)
            m_mutex.Unlock();
    }
    CViewTryLock(const CViewTryLock&) = delete;
    CViewTryLock& operator=(const CViewTryLock&) = delete;
    bool Held() const { return m_held; }

private:
    CMutex& m_mutex;
    bool m_held;
};

} // namespace

void CSynth::InvalidateView(CInst* component, bool useRect, RECT rect, bool navigatorByPreference, bool navigatorAll)
{
    if (m_redrawsOff.load() || !m_schematicView || m_redrawSuspendCount.load() > 0)
        return;
    const bool guiThread = GetGuiLoop().IsPumpingThread();
    CViewTryLock lock(m_viewMutex);
    if (!guiThread || !lock.Held()) {
        // The next flush draws it: the whole component, or everything.
        AddDirtyRect(component ? component : nullptr, RectF(), false);
        return;
    }
    if (m_schematicView->IsVisible()) {
        if (useRect) {
            const PointF scroll = m_viewedModule ? m_viewedModule->GetViewOffset() : PointF();
            const LONG dx = static_cast<LONG>(scroll.X + 0.5f);
            const LONG dy = static_cast<LONG>(scroll.Y + 0.5f);
            const RECT moved{rect.left - dx, rect.top - dy, rect.right - dx, rect.bottom - dy};
            m_schematicView->RedrawComponentRect(CModuleRef(component), moved);
        } else if (component) {
            m_schematicView->RedrawComponent(CModuleRef(component));
        } else {
            m_schematicView->RedrawSchematic();
        }
        if (navigatorAll)
            m_schematicView->RefreshPanelHost(false);
        else if (navigatorByPreference && NavigatorUpdates() < 2)
            m_schematicView->RefreshPanelHost(NavigatorUpdates() != 0);
    }
}

void CSynth::RecordStateChange(CInst* component, std::unique_ptr<CStateData> state)
{
    if (!component || !state)
        return;
    // Without a schematic window (an exported program, a plug-in's engine)
    // there is nothing to undo the change with: it is taken plainly.
    if (m_schematicView)
        m_schematicView->RecordStateChange(component, std::move(state));
    else
        component->SetData(state.get());
}

void CSynth::InvalidateConnectors(CInst* component, bool widened, bool navigatorByPreference)
{
    if (!m_schematicView || !GetGuiLoop().IsPumpingThread())
        return;
    if (component)
        m_schematicView->RedrawComponentConnectors(CModuleRef(component), widened);
    if (navigatorByPreference && NavigatorUpdates() < 2)
        m_schematicView->RefreshPanelHost(NavigatorUpdates() != 0);
}

void CSynth::AddDirtyRect(CInst* module, const RectF& rect, bool merge)
{
    if (m_runState->m_loading.load())
        return;
    CSingleLock lock(&m_runState->m_mutex, TRUE);
    if (IsEmpty(rect)) {
        m_dirtyModules.insert(module);
        return;
    }
    std::vector<RectF>& list = m_runState->m_dirtyRects[module];
    bool merged = false;
    if (merge)
        for (RectF& stored : list)
            if (Overlaps(rect, stored)) {
                stored = BoundingBox(stored, rect);
                merged = true;
            }
    if (!merged)
        list.push_back(rect);
}

void CSynth::FlushViewUpdates()
{
    std::set<CInst*> modules;
    std::map<CInst*, std::vector<RectF>> rects;
    {
        CSingleLock lock(&m_runState->m_mutex, TRUE);
        modules.swap(m_dirtyModules);
        rects.swap(m_runState->m_dirtyRects);
    }
    for (CInst* module : modules)
        RedrawModuleRect(module, RectF());
    for (const auto& [module, list] : rects)
        for (const RectF& rect : list)
            RedrawModuleRect(module, rect);
}

void CSynth::RedrawModuleRect(CInst* component, const RectF& rect)
{
    if (!m_schematicView || !m_schematicView->IsVisible() || m_redrawSuspendCount.load() > 0)
        return;
    if (!component) {
        m_schematicView->RedrawSchematic();
    } else if (component->IsInViewedModule()) {
        if (IsEmpty(rect)) {
            m_schematicView->RedrawComponent(CModuleRef(component));
        } else {
            CInstCustom* parent = component->GetParent();
            const float z = parent->GetZoom();
            const PointF scroll = parent->GetViewOffset();
            const float gx = component->GetX();
            const float gy = component->GetY();
            const RECT area{static_cast<LONG>((rect.X + gx) * z - scroll.X),
                            static_cast<LONG>((rect.Y + gy) * z - scroll.Y),
                            static_cast<LONG>((rect.X + rect.Width + gx) * z - scroll.X + 0.9999f),
                            static_cast<LONG>((rect.Y + rect.Height + gy) * z - scroll.Y + 0.9999f)};
            m_schematicView->RedrawComponentRect(CModuleRef(component), area);
        }
    }
    if (NavigatorUpdates() < 2)
        m_schematicView->RefreshPanelHost(NavigatorUpdates() != 0);
}

void CSynth::FocusModule(CInstCustom* module)
{
    if (m_viewedModule)
        m_viewedModule->SortPorts();
    FocusViewAndPump(module);
}

void CSynth::FocusViewAndPump(CInstCustom* module)
{
    if (module && m_schematicView && m_schematicView->IsVisible()) {
        m_schematicView->TakeFocus();
        CMessageLoop& loop = GetGuiLoop();
        while (loop.HasPendingMessage(WM_NOTIFY))
            loop.PumpOne(~0u);
    }
    m_viewedModule = module;
}

void CSynth::CaptureMouse()
{
    if (m_schematicView)
        m_schematicView->CaptureMouse();
}

void CSynth::AddMouseCapture(CInst* component)
{
    if (std::find(m_mouseCaptures.begin(), m_mouseCaptures.end(), component) == m_mouseCaptures.end())
        m_mouseCaptures.push_back(component);
    m_capturingComponent = component;
}

void CSynth::RemoveMouseCapture(CInst* component)
{
    m_mouseCaptures.erase(std::remove(m_mouseCaptures.begin(), m_mouseCaptures.end(), component),
                          m_mouseCaptures.end());
    m_capturingComponent = nullptr;
}

void CSynth::ReleaseMouseCaptures()
{
    if (m_mouseCaptures.empty())
        return;
    // A release may make a component capture again or leave the list.
    const InstList captures = m_mouseCaptures;
    for (CInst* component : captures)
        if (CConnectorIn* input = component->GetInput(0))
            input->ReleaseCapture(NewRunTimeId());
    m_capturingComponent = nullptr;
    m_mouseCaptures.clear();
}

HWND CSynth::GetViewWindow() const
{
    return m_schematicView ? m_schematicView->GetSafeHwnd() : nullptr;
}

void CSynth::ResizeToModuleGui(CInst* port)
{
    CInstCustom* module = port ? port->GetParent() : nullptr;
    if (!module || !m_rootModule)
        return;
    // The plug-in's top module lies directly in the engine's root module.
    const bool top = module == m_rootModule.get() || module->GetParent() == m_rootModule.get();
    if (top && m_plugin) {
        const RectF area = module->GetGuiRect();
        const float zoom = m_rootModule->GetZoom();
        m_plugin->ResizeEditor(static_cast<int>(area.Width * zoom), static_cast<int>(area.Height * zoom));
    }
}

void CSynth::ClearSyncIds()
{
    if (m_rootModule)
        m_rootModule->ClearSyncIds();
}

void CSynth::SetEditorOpen(bool open)
{
    const auto& components = GetListeners<CInst>().Items();
    if (open == m_editorOpen.load() || components.empty()) {
        m_editorOpen = open;
        return;
    }
    m_editorOpen = open;
    // One wave for all of them, drawn from the first.
    const int id = components.front()->NewTriggerId();
    for (CInst* component : std::vector<CInst*>(components))
        if (CConnectorOut* output = component->GetOutput(0))
            output->Trigger(id);
}
