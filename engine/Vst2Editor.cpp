/*
 * Shows a module's panel in a window under a parent that the host supplies. The first Create makes
 * the view and sets it up; later calls keep the view object and remake only its native window.
 * Hide leaves both in place, and close does no more than that. The constructor already runs Create
 * and Hide once under the desktop window, before the host calls open.
 */
#include "engine/Vst2Editor.h"

#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "platform/DebugOutput.h"
#include "platform/Window.h"
#include "platform/vst/AudioEffect.h"

#include <exception>

CVstEditorBase::~CVstEditorBase()
{
    if (m_window) {
        m_window->DestroyWindow();
        // Cleared only while the synth still points at this window, so a view registered since
        // then stays.
        if (m_synth && m_synth->GetSchematicView() == m_window.get())
            m_synth->SetSchematicView(nullptr);
    }
}

CSize CVstEditorBase::GetSize() const
{
    const float zoom = m_synth->GetRootModule()->GetZoom();
    const RectF area = m_module->GetGuiRect();
    // The casts drop the fraction: a width of 10.5 at zoom 1.5 is 15.75 and gives 15.
    return CSize(static_cast<LONG>(area.Width * zoom), static_cast<LONG>(area.Height * zoom));
}

void CVstEditorBase::ShowPanelAtOrigin()
{
    CInstCustom* root = m_synth->GetRootModule();
    const float zoom = root->GetZoom();
    const RectF area = m_module->GetGuiRect();
    // A module at x 10 whose area starts at 2 gives, at zoom 20, an offset of 240.
    root->SetViewOffset((m_module->GetX() + area.X) * zoom, (m_module->GetY() + area.Y) * zoom);
}

bool CVstEditorBase::Create(HWND parent)
{
    const CSize size = GetSize();
    if (!m_window) {
        m_window = CreateSchematicView();
        if (!m_window || !m_window->CreateWindowUnder(parent, size.cx, size.cy))
            return false;
        m_window->AttachSynth(m_synth);
        m_window->SetEditing(false);
        m_window->SetNavigation(false);
        ShowPanelAtOrigin();
    } else {
        try {
            m_window->DestroyWindow();
        } catch (const std::exception& error) {
            OutputDebugStringA(error.what()); // the window is made again all the same
        }
        if (!m_window->CreateWindowUnder(parent, size.cx, size.cy))
            return false;
    }
    m_synth->SetEditorOpen(true);
    m_window->StopRenderTimer();
    m_window->StartRenderTimer();
    m_window->SetRebuildOnPaint();
    m_window->RedrawSchematic();
    return true;
}

void CVstEditorBase::Hide()
{
    if (m_window) {
        m_window->RebuildBackBuffers();
        m_window->SetRebuildOnPaint();
        m_window->Hide();
    }
    m_synth->SetEditorOpen(false);
}

CVst2Editor::CVst2Editor(AudioEffect* plugin, CSynth* synth, CInstCustom* module)
    : AEffEditor(plugin), CVstEditorBase(synth, module)
{
    plugin->setEditor(this);
    Create(GetDesktopWindow());
    Hide();
}

bool CVst2Editor::getRect(ERect** rect)
{
    const CSize size = GetSize();
    // ERect runs top, left, bottom, right, so a panel 400 wide and 300 high becomes {0, 0, 300,
    // 400}. It is a member because the caller reads it through the pointer after the return.
    m_rect = ERect{0, 0, static_cast<VstInt16>(size.cy), static_cast<VstInt16>(size.cx)};
    *rect = &m_rect;
    return true;
}

bool CVst2Editor::open(void* ptr)
{
    systemWindow = ptr;
    HWND parent = qm::WrapNativeWindow(reinterpret_cast<unsigned long>(ptr));
    return Create(parent);
}

void CVst2Editor::close()
{
    Hide();
}
