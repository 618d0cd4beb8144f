#pragma once

// CToolboxFilterBar: the bar of filter buttons above the toolbox list,
// shown with the "Show Filter Pane" preference. The first group filters by
// kind (component types, modules without and with a front panel); each
// button is switched by a click and the toolbox lists again. The second
// group, the trailing element and the field are laid out after it when a
// caller adds them. The buttons flow in rows of 22
// pixels, centred by a margin that keeps whole buttons; the bar's height
// follows from the rows.
//
// Threads: the GUI thread.

#include "drawing/Button.h"
#include "editor/toolbox/ToolboxPane.h"

#include <memory>
#include <vector>

class CToolbox;

// A filter button: a 20-pixel square with a one-letter icon.
class CToolboxFilterButton : public CGOButton {
public:
    CToolboxFilterButton(char letter, int value);
    int GetValue() const { return m_value; }
    void DrawContent(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;

private:
    char m_letter;
    int m_value; // the kind bit
};

class CToolboxFilterBar : public CToolboxPane {
public:
    static constexpr float kButtonSize = 20;
    static constexpr Gdiplus::ARGB kBackground = 0xFFE2E2E2;

    // toolbox: borrowed, may be null (a bar that filters nothing).
    explicit CToolboxFilterBar(CToolbox* toolbox = nullptr);

    bool Create(HWND parent, int x, int y, int width, int height);
    std::vector<std::unique_ptr<CGOButton>>& GetFirstGroup() { return m_first; }
    std::vector<std::unique_ptr<CGOButton>>& GetSecondGroup() { return m_second; }
    // Placed after the second group, and last; either may be null.
    void SetTrailingElement(CGraphicsObj* element) { m_trailing = element; }
    void SetField(CGraphicsObj* field) { m_field = field; }

    void ClearSelection(bool repaint);
    // A negative width takes the client width.
    void LayoutButtons(int width);
    int GetHeight() const { return m_height; }
    void Paint(Gdiplus::Graphics* graphics) override;

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;

private:
    // The filter from the buttons' states.
    void ApplyToFilter();

    CToolbox* m_toolbox;
    std::vector<std::unique_ptr<CGOButton>> m_first;
    std::vector<std::unique_ptr<CGOButton>> m_second;
    CGraphicsObj* m_trailing = nullptr; // borrowed
    CGraphicsObj* m_field = nullptr;    // borrowed
    int m_height = 0;
};
