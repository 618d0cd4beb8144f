#pragma once

// CLabelEdit: the schematic window's in-place edit of a component's label.
// The window makes its window over the label for each edit; when the edit
// ends (Return, Tab, Escape, a press outside, the focus lost) the window is
// destroyed first and then the owner hears the text once, with how the
// edit ended. The second end that the destroyed window's focus loss brings
// is not reported.
//
// Threads: the window layer's thread.

#include "platform/InPlaceEdit.h"

#include <functional>

class CLabelEdit : public CInPlaceEdit {
public:
    // text, byTab, byClick.
    using EndHandler = std::function<void(const CString&, bool, bool)>;

    CLabelEdit() = default;
    explicit CLabelEdit(EndHandler onEnd) : m_onEnd(std::move(onEnd)) {}

    void Close(bool byTab, bool byClick) override;

protected:
    int OnCreate() override;

private:
    EndHandler m_onEnd;
    bool m_ended = false;
};
