#pragma once

// CIOModifierWnd: the small palette that opens over a connector whose type
// may be changed: one button per connector type the connector may take,
// grouped by kind with the present type checked, and for a scripted
// component a column of commands (add, delete, rename, move up, move down).
// Clicking a type changes the connector's type, clicking a command sends
// it; either closes the palette, as do a click outside it, Tab, Enter and
// Escape. The owner makes the changes (as steps to undo) and deletes the
// palette once it has closed.
//
// Threads: the GUI thread.

#include "editor/connectors/IOModifierShapes.h"
#include "editor/controls/ToolTip.h"
#include "model/ModuleRef.h"
#include "platform/Wnd.h"

#include <memory>
#include <vector>

class CIOModifierWnd;

// What the palette asks of the window that opened it.
class IIOModifierOwner {
public:
    virtual void ChangeConnectorType(const CModuleRef& component, int connector, int type) = 0;
    virtual bool OnConnectorCommand(const CModuleRef& component, int connector, const CString& command) = 0;
    virtual void RedrawSchematic() = 0;
    // The palette's window is gone; the owner deletes the palette later,
    // not from inside this call.
    virtual void IOModifierClosed(CIOModifierWnd* palette) = 0;

protected:
    ~IIOModifierOwner() = default;
};

class CIOModifierWnd : public CWnd {
public:
    // Shape kinds, the buttons' GetType values.
    enum ShapeKind { kTypeButton = 51, kAdd = 52, kDelete = 53, kRename = 54, kMoveUp = 55, kMoveDown = 56 };

    // connector counts the inputs first, then the outputs.
    CIOModifierWnd(const CModuleRef& component, int connector);
    ~CIOModifierWnd() override;

    // The pop-up at the screen point, moved left and up as far as needed to
    // end inside the screen; false when the window cannot be made.
    bool Create(IIOModifierOwner* owner, POINT screenPoint);
    // Checks exactly the buttons of the type.
    void SelectType(int type);
    // Destroys the window and tells the owner.
    void Close();

    const std::vector<std::unique_ptr<CGOButton>>& GetShapes() const { return m_shapes; }
    const std::vector<float>& GetSeparators() const { return m_separators; }
    int GetChosenType() const { return m_chosenType; }
    bool IsEditable() const { return m_editable; }
    bool IsClosed() const { return m_closed; }
    // The union of the shapes' rectangles from (0, 0), 5 pixels wider and higher.
    SIZE GetWindowSize() const;
    const CToolTip& GetToolTip() const { return m_tooltip; }

    // The connector types in the palette's order; 0 marks a break between groups.
    static const std::vector<int>& TypeOrder();

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;

private:
    void BuildShapes();
    CGOButton* ShapeAt(const PointF& point) const;
    void UpdateHover(CPoint point);
    void SendHelpText(const CString& help);
    void Paint(Gdiplus::Graphics& g, const CRect& client);

    IIOModifierOwner* m_owner = nullptr; // borrowed: the window that opened the palette
    CModuleRef m_component;
    int m_connector;
    bool m_editable;
    std::vector<std::unique_ptr<CGOButton>> m_shapes; // the commands first, then the types in layout order
    std::vector<float> m_separators;                  // y of the lines between type groups
    int m_chosenType = 20;
    CToolTip m_tooltip;
    CGOButton* m_pressed = nullptr; // one of m_shapes, or null
    CPoint m_pressPoint{-999, -999};
    bool m_trackingLeave = false;
    bool m_closed = false;
};
