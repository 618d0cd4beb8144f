#pragma once

// CToolboxTagBar: the column of tag buttons at the toolbox's left, shown
// with the "Show Tag Bar" preference. A button's text names a tag; a text
// beginning with "---" makes a separator titled with the rest (trimmed),
// only 10 pixels high when that rest is empty. Buttons fill a column top
// down and continue in the next; their height follows the bar's height
// (16 to 24 pixels). A click on a tag button switches it, and the tag
// filter holds the tags of the buttons that are on.
//
// Threads: the GUI thread.

#include "drawing/Button.h"
#include "editor/toolbox/ToolboxPane.h"
#include "platform/CString.h"

#include <memory>
#include <vector>

class CToolbox;

class CToolboxTagButton : public CGOButton {
public:
    explicit CToolboxTagButton(const CString& text);
    const CString& GetText() const { return m_text; }
    bool IsSeparator() const { return m_separator; }
    // A separator's title, else the tag.
    const CString& GetTitle() const { return m_title; }
    bool GetSecondFlag() const { return m_secondFlag; }
    void SetSecondFlag(bool on) { m_secondFlag = on; }
    void DrawContent(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;

private:
    CString m_text;
    CString m_title;
    bool m_separator;
    bool m_secondFlag = false;
};

class CToolboxTagBar : public CToolboxPane {
public:
    static constexpr float kSeparatorHeight = 10;
    static constexpr Gdiplus::ARGB kBackground = 0xFFE2E2E2;

    // toolbox: borrowed, owns the bar; lays out its frame when the bar's width changes.
    explicit CToolboxTagBar(CToolbox* toolbox);

    bool Create(HWND parent, int x, int y, int width, int height);
    // The buttons, one per text, before the add button.
    void SetTags(const std::vector<CString>& texts);
    const std::vector<std::unique_ptr<CToolboxTagButton>>& GetButtons() const { return m_buttons; }
    CGOButton& GetAddButton() { return m_addButton; }
    void SetColumnWidth(float width) { m_columnWidth = width; }
    float GetColumnWidth() const { return m_columnWidth; }
    // The button whose title is being edited keeps full height; may be null.
    void SetEditedButton(const CToolboxTagButton* button) { m_edited = button; }
    void SetDraggedButton(const CToolboxTagButton* button) { m_dragged = button; }

    int GetButtonHeight() const;
    Gdiplus::RectF GetBounds() const;
    float GetRight() const;
    void LayoutButtons(bool notify, bool force);
    void ClearSelection();
    void Paint(Gdiplus::Graphics* graphics) override;

protected:
    void OnSize(UINT type, int width, int height) override;
    void OnLButtonDown(UINT flags, CPoint point) override;

private:
    int ClientHeight() const { return static_cast<int>(ClientSize().cy); }

    CToolbox* m_toolbox;
    std::vector<std::unique_ptr<CToolboxTagButton>> m_buttons;
    float m_columnWidth = 90;
    const CToolboxTagButton* m_dragged = nullptr; // painted last
    const CToolboxTagButton* m_edited = nullptr;
    CToolboxTagButton m_addButton{"+"};
};
