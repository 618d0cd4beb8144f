#pragma once

// The code editor in a window of the display, as a host's editor window
// holds it: a top-level window made on a connection of the test's own (the
// host's), the editor's window under it through the window layer, with the
// keyboard, and shown before the test types or reads. The window layer's
// loop is pumped by the test (DialogOnDisplay).

#include "codeedit/CodeEditorWnd.h"
#include "codeedit/MultiLineEditor.h"
#include "platform/Window.h"
#include "tests/support/DialogOnDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

class CodeEditorOnDisplay : public DialogOnDisplay {
protected:
    // Counts what the editor tells its owner.
    class Owner : public IEmbeddedEditor {
    public:
        CMultiLineEditorParser* GetParser() override { return nullptr; }
        float GetZoom() override { return 16.0f; }
        void OnEditorChange() override { ++changes; }
        void OnEditorStateChange(const CMultiLineStateData&, const CMultiLineStateData&) override { ++stateChanges; }
        int changes = 0, stateChanges = 0;
    };

    void SetUp() override
    {
        DialogOnDisplay::SetUp();
        if (IsSkipped())
            return;
        m_display = XOpenDisplay(Server().Display().c_str());
        ASSERT_NE(m_display, nullptr);
        m_top = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 400, 200, 0, 0, 0);
        XMapWindow(m_display, m_top);
        XSync(m_display, False);
        ASSERT_TRUE(window.Create(qm::WrapNativeWindow(m_top), RECT{0, 0, 400, 200}));
        ASSERT_NE(window.GetSafeHwnd()->nativeId, 0u) << "the editor has a window on the display";
        window.SetFocus();
        ASSERT_TRUE(PumpUntilViewable(window.GetSafeHwnd())) << "the editor shows before xdotool types";
    }
    void TearDown() override
    {
        if (window.GetSafeHwnd())
            window.DestroyWindow();
        if (m_display) {
            XDestroyWindow(m_display, m_top);
            XCloseDisplay(m_display);
        }
    }

    Owner owner;
    CMultiLineEditor editor{&owner};
    CCodeEditorWnd window{editor};
    Display* m_display = nullptr;
    Window m_top = 0;
};
