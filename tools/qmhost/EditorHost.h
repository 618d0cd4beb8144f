#pragma once

// The host side of a plug-in's editor on an X11 display: a top-level window
// of the editor's size, into which the plug-in opens its editor (the window
// id is the parent handed to effEditOpen), a loop that handles the window's
// events and calls effEditIdle every 20 ms, a synthetic click through the
// XTest extension, a screenshot of the window as the display shows it
// (refused for a window that reaches past the screen, of which the display
// keeps no picture), and counts of what the plug-in left behind after
// effEditClose. X errors are reported on stderr and the host goes on.

#include "tools/qmhost/PluginLoader.h"

#include <optional>
#include <string>
#include <utility>

struct _XDisplay;

struct CEditorLeftovers {
    int childWindows = 0; // windows under the host's window
    long resources = 0;   // X resources of every client of the display but the host's
    int threads = 0;      // threads of this process
};

class CEditorHost {
public:
    // Throws CHostError when no display answers.
    explicit CEditorHost(const CPluginLoader& plugin);
    ~CEditorHost();
    CEditorHost(const CEditorHost&) = delete;
    CEditorHost& operator=(const CEditorHost&) = delete;

    // effEditOpen into the window, the loop for the time or until a file at
    // `until` exists (a click halfway through the time when asked), a
    // screenshot before the close when a path is given, then effEditClose.
    // False when the window was closed by the user.
    bool Run(double seconds, const std::optional<std::pair<int, int>>& click, const std::string& screenshot,
             const std::string& until = {});
    CEditorLeftovers CountLeftovers();

    // The plug-in asked for another size (audioMasterSizeWindow).
    static bool Resize(int width, int height);

private:
    void Pump();
    void SaveScreenshot(const std::string& path);

    const CPluginLoader& m_plugin;
    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    unsigned long m_deleteAtom = 0;
    int m_width = 1;
    int m_height = 1;
    bool m_closed = false;
};
