#pragma once

// Keys as a user types them, delivered to the window with the focus through
// the window layer's input: each character with the shift state its key
// needs, and control combinations.

#include "platform/WindowInput.h"

#include <string>

namespace qmtest {

inline void TypeText(const std::string& text)
{
    for (char c : text) {
        const short key = VkKeyScanA(c);
        qm::NoteModifiers((key & 0x100) != 0, false, false);
        qm::DeliverKey(key & 0xFF, true, c);
        qm::DeliverKey(key & 0xFF, false, 0);
        qm::NoteModifiers(false, false, false);
    }
}

// A key that types no character, Backspace apart (it types '\b' as on the
// keyboard), optionally with Shift held.
inline void PressKey(int key, bool shift = false)
{
    qm::NoteModifiers(shift, false, false);
    qm::DeliverKey(key, true, key == VK_BACK ? '\b' : 0);
    qm::DeliverKey(key, false, 0);
    qm::NoteModifiers(false, false, false);
}

inline void PressControlKey(int key)
{
    qm::NoteModifiers(false, true, false);
    qm::DeliverKey(key, true, static_cast<char>(key & 0x1F));
    qm::DeliverKey(key, false, 0);
    qm::NoteModifiers(false, false, false);
}

} // namespace qmtest
