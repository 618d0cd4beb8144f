#pragma once

// A schematic window for tests that only need one to exist: it answers the
// window handle it is given and does nothing else. Tests override what they
// watch.

#include "engine/SchematicView.h"

class CStubSchematicView : public ISchematicView {
public:
    explicit CStubSchematicView(HWND window = nullptr) : m_window(window) {}
    void SetWindow(HWND window) { m_window = window; }

    bool CreateWindowUnder(HWND, int, int) override { return false; }
    BOOL DestroyWindow() override { return FALSE; }
    HWND GetSafeHwnd() const override { return m_window; }
    bool IsVisible() const override { return true; }
    void Hide() override {}
    void Resize(int, int) override {}
    void TakeFocus() override {}
    void CaptureMouse() override {}
    void AttachSynth(CSynth*) override {}
    void SetEditing(bool) override {}
    void SetNavigation(bool) override {}
    void RefreshPanelHost(bool) override {}
    void StartRenderTimer() override {}
    void StopRenderTimer() override {}
    void RebuildBackBuffers() override {}
    void SetRebuildOnPaint() override {}
    void RedrawSchematic() override {}
    void RedrawComponent(const CModuleRef&) override {}
    void RedrawComponentRect(const CModuleRef&, const RECT&) override {}
    void RedrawComponentConnectors(const CModuleRef&, bool) override {}

private:
    HWND m_window;
};
