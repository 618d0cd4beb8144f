#pragma once

// The GUI actions (kind 1) that Ruby code asks for and the GUI thread
// carries out: a message box, the cursor's visibility, a drop list, an
// in-place edit, and a view's size and show-in-parent setting. Ruby queues
// them on the GUI heap; each fires on the GUI thread. Also the Ruby
// component's request to refresh its code editor (kind 22).

#include "model/TimedEventBase.h"
#include "platform/CString.h"
#include "platform/Geometry.h"
#include "platform/MessageBox.h"

#include <memory>
#include <vector>

class CConnectorIn;
class CInstModuleGui;
class CTimedEventCreateDropList;
class CTimedEventCreateEdit;

namespace Gdiplus {
class Font;
}

// What the Ruby component does on the GUI thread when these events fire.
class IRubyGuiActions {
public:
    virtual ~IRubyGuiActions() = default;
    // Shows the box through the message-box handler and answers with one of
    // the ID* values; the Ruby component reports the answer to its code.
    virtual int ShowMessageBox(int id, const CString& text, const CString& title, UINT flags);
    virtual void ShowDropList(const CTimedEventCreateDropList& event) = 0;
    virtual void ShowInPlaceEdit(const CTimedEventCreateEdit& event) = 0;
    virtual void RefreshEditorView() = 0;
};

// What a view event does to the module-GUI component behind its input: the
// module-GUI component installs it (null: nothing happens). It sets the
// value, redraws the view for the id and marks the shown module dirty.
class IModuleGuiViewActions {
public:
    virtual ~IModuleGuiViewActions() = default;
    virtual void SetViewSize(CInstModuleGui& gui, CConnectorIn& input, int id, float width, float height) = 0;
    virtual void SetShowInParent(CInstModuleGui& gui, CConnectorIn& input, int id, bool show) = 0;
};
// Installs actions and returns the ones before.
IModuleGuiViewActions* SetModuleGuiViewActions(IModuleGuiViewActions* actions);

class CTimedEventGuiAction : public CTimedEventBase {
public:
    explicit CTimedEventGuiAction(double time = 0.0) : CTimedEventBase(nullptr, time) {}
    int GetKind() const override { return TimedEventKind::GuiAction; }
};

class CTimedEventMessageBox : public CTimedEventGuiAction {
public:
    const char* GetName() const override { return "MessageBox"; }
    void Fire() override;

    int m_id = 0;
    CString m_text;
    CString m_title;
    UINT m_flags = MB_OK;
    IRubyGuiActions* m_component = nullptr; // borrowed; nothing is shown without one
};

class CTimedEventShowCursor : public CTimedEventGuiAction {
public:
    CTimedEventShowCursor(double time, bool show) : CTimedEventGuiAction(time), m_show(show) {}
    const char* GetName() const override { return "ShowCursor"; }
    void Fire() override;

    bool m_show;
};

class CTimedEventCreateDropList : public CTimedEventGuiAction {
public:
    const char* GetName() const override { return "CreateDropList"; }
    void Fire() override;

    int m_input = 0;  // the Ruby component's input the list belongs to
    int m_id = 0;     // reported back with the choice
    float m_x = 0.0f; // where the list opens, in grid units
    float m_y = 0.0f;
    CString m_items;
    int m_selected = -1;
    std::vector<int> m_disabled; // ids of the items shown greyed
    CString m_style;
    IRubyGuiActions* m_component = nullptr; // borrowed
};

// Frees a font copy with the function of whoever made it.
struct FontCopyDeleter {
    void (*destroy)(Gdiplus::Font*) = nullptr;
    void operator()(Gdiplus::Font* font) const
    {
        if (destroy)
            destroy(font);
    }
};
using FontCopy = std::unique_ptr<Gdiplus::Font, FontCopyDeleter>;

class CTimedEventCreateEdit : public CTimedEventGuiAction {
public:
    const char* GetName() const override { return "CreateEdit"; }
    // The font copy is freed after firing, whether or not the edit opened.
    void Fire() override;

    int m_input = 0;
    int m_id = 0;
    RectF m_area; // in grid units
    CString m_text;
    FontCopy m_font; // owned; null for the default font
    DWORD m_textColour = 0xFF000000;
    DWORD m_backColour = 0xFF000000;
    bool m_multiLine = false;
    bool m_password = false;
    IRubyGuiActions* m_component = nullptr; // borrowed
};

class CTimedEventSetViewSize : public CTimedEventGuiAction {
public:
    CTimedEventSetViewSize(double time, CConnectorIn* input, int id, float width, float height)
        : CTimedEventGuiAction(time), m_input(input), m_viewId(id), m_width(width), m_height(height)
    {}
    const char* GetName() const override { return "SetViewSize"; }
    void Fire() override;

    CConnectorIn* m_input; // borrowed; the view input behind which the module GUI sits
    int m_viewId;          // the run-time id the module GUI is asked with
    float m_width;
    float m_height;
};

class CTimedEventSetShowInParent : public CTimedEventGuiAction {
public:
    CTimedEventSetShowInParent(double time, CConnectorIn* input, int id, bool show)
        : CTimedEventGuiAction(time), m_input(input), m_viewId(id), m_show(show)
    {}
    const char* GetName() const override { return "SetShowInParent"; }
    void Fire() override;

    CConnectorIn* m_input; // borrowed
    int m_viewId;
    bool m_show;
};

// Runs on the GUI heap, though its kind is the Ruby work item's.
class CTimedEventRefreshRubyEditor : public CTimedEventBase {
public:
    explicit CTimedEventRefreshRubyEditor(ITimedEventTarget* target, double time = 0.0) : CTimedEventBase(target, time)
    {}
    int GetKind() const override { return TimedEventKind::RubyWork; }
    const char* GetName() const override { return "RunRuby"; }
    // The target refreshes its code editor when it is a Ruby component.
    void Fire() override;
};
