#include "platform/MainWindow.h"

namespace {

HWND g_mainWindow = nullptr; // borrowed; GUI thread only

} // namespace

HWND AfxGetMainWnd()
{
    return g_mainWindow;
}

namespace qm {

void SetMainWindow(HWND window)
{
    g_mainWindow = window;
}

} // namespace qm
