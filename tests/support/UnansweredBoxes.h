#pragma once

// Every test program fails the running test at a message box that no test
// answers and that would wait for a user on the display (UnansweredBoxes.cpp
// installs the report); the box answers its default button at once. A test
// that answers such a box on the display itself (by keys or clicks from
// another thread) lets boxes wait for its scope.

#include "platform/MessageBox.h"

#include <string>

namespace qmtest {

// What the failure says of the box.
inline std::string UnansweredBoxMessage(const qm::MessageBoxRequest& request)
{
    return "a message box that no test answers would wait for a user: \"" + request.caption
           + (request.caption.empty() ? "" : ": ") + request.text + "\"";
}

class BoxesWaitForTheDisplay {
public:
    BoxesWaitForTheDisplay() : m_previous(qm::SetUnansweredBoxReport({})) {}
    ~BoxesWaitForTheDisplay() { qm::SetUnansweredBoxReport(std::move(m_previous)); }
    BoxesWaitForTheDisplay(const BoxesWaitForTheDisplay&) = delete;
    BoxesWaitForTheDisplay& operator=(const BoxesWaitForTheDisplay&) = delete;

private:
    qm::UnansweredBoxReport m_previous;
};

} // namespace qmtest
