#pragma once

// CKvGuiEdit: the in-place edit control that a panel's edit box (or any
// other caller) opens over an area of a window, made on the heap for one
// edit. Each change of its text calls changed; the end of the edit
// (Return, Tab, Escape after putting the starting text back, a click
// outside, the focus lost) calls done once, before its window goes; then
// it frees itself.
//
// Threads: the window layer's thread.

#include "platform/InPlaceEdit.h"

#include <functional>

class CKvGuiEdit : public CInPlaceEdit {
public:
    CKvGuiEdit(std::function<void()> changed, std::function<void()> done)
        : m_changed(std::move(changed)), m_done(std::move(done))
    {}

    void Close(bool byTab, bool byClick) override;
    // The caller goes while the edit is open: the window closes without
    // telling it.
    void Abandon();
    bool IsFinished() const { return m_finished; }

protected:
    void OnChange() override;

private:
    // Freed by the window layer's loop once the message that ended the
    // edit has been handled.
    void DeleteLater();

    std::function<void()> m_changed;
    std::function<void()> m_done;
    bool m_finished = false;
};
