#pragma once

// CVst2Editor: the plug-in's VST 2 editor. Its window (CVstEditorBase) is
// the schematic window showing the front panel of the plug-in's schematic
// module. The window is made once, hidden, when the plug-in is built, so the
// panel's components and timers run from the start; each open makes the
// window anew as a child of the host's window, and close hides it again and
// takes it away from the host.
//
// Threads: every operation runs on the library's GUI thread (the plug-in's
// dispatcher moves the editor opcodes there). The editor takes no lock; the
// window draws under the engine's view mutex.

#include "engine/SchematicView.h"
#include "platform/vst/AEffEditor.h"

#include <memory>

class CSynth;
class CInstCustom;

class CVstEditorBase {
public:
    // Borrowed: the engine and the schematic module outlive the editor.
    CVstEditorBase(CSynth* synth, CInstCustom* module) : m_synth(synth), m_module(module) {}
    virtual ~CVstEditorBase();
    CVstEditorBase(const CVstEditorBase&) = delete;
    CVstEditorBase& operator=(const CVstEditorBase&) = delete;

    // Makes (or makes again) the window under parent; false when no window
    // can be made.
    bool Create(HWND parent);
    // Hides the window and takes it away from its parent.
    void Hide();
    // The front panel's size in pixels at the panel zoom, truncated.
    CSize GetSize() const;
    // Scrolls the view so that the panel's top-left corner lies at the
    // window's origin at the root module's zoom.
    void ShowPanelAtOrigin();
    ISchematicView* GetWindow() const { return m_window.get(); }

private:
    std::unique_ptr<ISchematicView> m_window;
    CSynth* m_synth;
    CInstCustom* m_module;
};

class CVst2Editor : public AEffEditor, public CVstEditorBase {
public:
    // Registers itself with the plug-in, which owns it from then on, and
    // makes its window hidden on the desktop.
    CVst2Editor(AudioEffect* plugin, CSynth* synth, CInstCustom* module);

    bool getRect(ERect** rect) override;
    // ptr: the host's window (an X11 window id).
    bool open(void* ptr) override;
    // Hides the window; the host's window is kept, as isOpen answers.
    void close() override;

private:
    ERect m_rect{};
};
