#pragma once

// ISchematicView: what the engine and the plug-in editor ask of the
// schematic window that shows the engine's viewed module (the editor's
// CSchematicWnd, which also is the plug-in's panel window). The engine keeps
// a borrowed pointer to the window attached to it; the plug-in editor owns
// its window and makes it through CreateSchematicView, which the editor
// layer provides.
//
// Threads: the window layer's thread (the library's GUI thread).

#include "model/ModuleRef.h"
#include "platform/Geometry.h"
#include "platform/Handles.h"
#include "platform/WinTypes.h"

#include <memory>

class CInst;
class CStateData;
class CSynth;

class ISchematicView {
public:
    virtual ~ISchematicView() = default;

    // ---- The window ---------------------------------------------------------------
    // Creates the window (again, after DestroyWindow) as a visible child of
    // parent, at (0, 0) with the size in pixels.
    virtual bool CreateWindowUnder(HWND parent, int width, int height) = 0;
    virtual BOOL DestroyWindow() = 0;
    virtual HWND GetSafeHwnd() const = 0;
    virtual bool IsVisible() const = 0;
    virtual void Hide() = 0;
    // Changes the size without moving, re-stacking or redrawing.
    virtual void Resize(int width, int height) = 0;
    virtual void TakeFocus() = 0;
    virtual void CaptureMouse() = 0;

    // ---- The editing model ------------------------------------------------------------
    // Attaches the engine and makes the window the engine's window.
    virtual void AttachSynth(CSynth* synth) = 0;
    virtual void SetEditing(bool on) = 0;
    virtual void SetNavigation(bool on) = 0;
    // The editor's navigator refreshes its panels; nothing without one.
    virtual void RefreshPanelHost(bool currentOnly) = 0;

    // ---- Timers and painting --------------------------------------------------------------
    // Timer 101, every 10 ms: the engine's GUI events and view updates.
    virtual void StartRenderTimer() = 0;
    virtual void StopRenderTimer() = 0;
    // Both back buffers are released and the frame is rendered again.
    virtual void RebuildBackBuffers() = 0;
    // The next paint rebuilds the back buffers first.
    virtual void SetRebuildOnPaint() = 0;
    virtual void RedrawSchematic() = 0;
    virtual void RedrawComponent(const CModuleRef& component) = 0;
    // area in window pixels.
    virtual void RedrawComponentRect(const CModuleRef& component, const RECT& area) = 0;
    virtual void RedrawComponentConnectors(const CModuleRef& component, bool widened) = 0;

    // ---- Undo ---------------------------------------------------------------------------------
    // A change of the component's state made in its window: a window that
    // keeps an undo history records the component's current state (GetData)
    // with the new one as a step; every window applies the new state
    // (SetData). This one only applies it.
    virtual void RecordStateChange(CInst* component, std::unique_ptr<CStateData> state);
    // A change a component has already made to itself through a gesture in
    // the window (before and after are records its SetData takes back):
    // true when the window keeps it as a step to undo, which marks the
    // document modified; false leaves the change as it was made.
    virtual bool RecordMadeChange(const CModuleRef& /*component*/, std::unique_ptr<CStateData> /*before*/,
                                  std::unique_ptr<CStateData> /*after*/)
    {
        return false;
    }
    // A component's connector command ("*Add" or "*Delete" on a connector,
    // inputs counted first): true when the window carried it out as a step
    // to undo; false leaves it to the component.
    virtual bool OnConnectorCommand(const CModuleRef& /*component*/, int /*connector*/, const CString& /*command*/)
    {
        return false;
    }
};

// The maker of the schematic window; the editor layer registers it at
// start-up. CreateSchematicView answers null before that.
using SchematicViewMaker = std::unique_ptr<ISchematicView> (*)();
void SetSchematicViewMaker(SchematicViewMaker maker);
std::unique_ptr<ISchematicView> CreateSchematicView();
