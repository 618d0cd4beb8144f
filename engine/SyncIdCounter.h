#pragma once

// The engine's synchronisation ids for modules (a module's m_syncId): 1 to
// 0x7FFE, handed out in turn; once the counter has wrapped, every id is
// checked against the ids the module tree carries.

#include "platform/WinTypes.h"

#include <functional>

class CSyncIdCounter {
public:
    static constexpr WORD kLastId = 0x7FFE;

    // taken(id): a module of the tree carries id. 0 when every id is taken.
    WORD Next(const std::function<bool(WORD)>& taken);

    WORD Peek() const { return m_counter; }
    bool HasWrapped() const { return m_wrapped; }

private:
    WORD m_counter = 1;
    bool m_wrapped = false;
};
