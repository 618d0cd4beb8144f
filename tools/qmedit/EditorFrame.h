#pragma once

// CEditorFrame: the editor's top-level window on an X11 display. It holds
// the schematic window, with editing and navigation on, and to its right
// the toolbox (kToolboxWidth pixels wide) listing every component type and
// the modules of the user's module folder; it keeps the schematic the size
// of the frame less the toolbox, and ends the loop when the user closes
// the frame. Its title ends in " *" while the document is modified.
// Its display connection is one more event source of the
// window layer's loop, so everything runs on the thread that pumps the loop.

#include "platform/MessageLoop.h"

#include <memory>
#include <string>

struct _XDisplay;
class CSchematicWnd;
class CSynth;
class CToolbox;

class CEditorFrame : private IEventSource {
public:
    static constexpr int kToolboxWidth = 240;

    // The toolbox with its library filled. The editor makes it before it
    // opens the schematic: making the types' display copies must not reach
    // the schematic's components.
    static std::unique_ptr<CToolbox> MakeToolbox();
    // width and height: the schematic's; the frame is the toolbox wider.
    // Throws CToolError when no display answers.
    CEditorFrame(CSynth& engine, std::unique_ptr<CToolbox> toolbox, const std::string& title, int width, int height);
    ~CEditorFrame();
    CEditorFrame(const CEditorFrame&) = delete;
    CEditorFrame& operator=(const CEditorFrame&) = delete;

    // Pumps the window layer's loop until the frame is closed.
    void Run();
    CSchematicWnd& GetSchematic() { return *m_schematic; }
    CToolbox& GetToolbox() { return *m_toolbox; }
    void ShowModified(bool modified);

private:
    int GetFileDescriptor() override;
    bool HasQueuedEvents() override;
    void DispatchEvents() override;

    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    unsigned long m_deleteAtom = 0;
    std::string m_title;
    int m_width;
    int m_height;
    std::unique_ptr<CSchematicWnd> m_schematic;
    std::unique_ptr<CToolbox> m_toolbox;
};
