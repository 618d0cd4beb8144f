/*
 * Holds the two ends of a drop: the data object that says what is offered and fetches it late, and
 * the registry that leads from a window to its target. Register and Revoke keep a process-wide map
 * that FindDropTarget reads; the map does not own the targets, and a target's destructor takes it
 * out.
 */
#include "platform/DropTarget.h"

#include <algorithm>
#include <map>

namespace {

std::map<HWND, COleDropTarget*>& Targets()
{
    static std::map<HWND, COleDropTarget*> targets;
    return targets;
}

} // namespace

void COleDataObject::SetFiles(std::vector<CString> files)
{
    m_hasFiles = true;
    m_files = std::move(files);
}

void COleDataObject::SetText(std::string block)
{
    // Replaces the whole part, so a source set earlier is dropped along with its bytes.
    m_text = Part{true, std::move(block), {}};
}

void COleDataObject::SetTextSource(Fetch fetch)
{
    m_text = Part{true, {}, std::move(fetch)};
}

void COleDataObject::SetPicture(std::string bytes)
{
    m_picture = Part{true, std::move(bytes), {}};
}

void COleDataObject::SetPictureSource(Fetch fetch)
{
    m_picture = Part{true, {}, std::move(fetch)};
}

bool COleDataObject::IsDataAvailable(UINT format) const
{
    switch (format) {
    case CF_HDROP: return m_hasFiles;
    case CF_TEXT: return m_text.offered;
    case CF_BITMAP: return m_picture.offered;
    default: return false;
    }
}

const std::string& COleDataObject::Take(Part& part)
{
    if (part.fetch) {
        // The source is taken out before it is called, so it runs at most once. After a failure
        // the part is no longer offered, and later calls return the empty bytes without asking
        // again.
        const Fetch fetch = std::move(part.fetch);
        part.fetch = nullptr;
        if (std::optional<std::string> bytes = fetch())
            part.bytes = std::move(*bytes);
        else
            part.offered = false; // promised, then not delivered
    }
    return part.bytes;
}

const std::string& COleDataObject::GetTextBlock()
{
    return Take(m_text);
}

const std::string& COleDataObject::GetPictureBytes()
{
    return Take(m_picture);
}

COleDropTarget::~COleDropTarget()
{
    Revoke();
}

bool COleDropTarget::Register(HWND window)
{
    if (!window)
        return false;
    // A target serves one window at a time; moving it to another drops the old entry.
    Revoke();
    m_window = window;
    Targets()[window] = this;
    return true;
}

void COleDropTarget::Revoke()
{
    if (!m_window)
        return;
    auto it = Targets().find(m_window);
    // Another target may have registered for the same window since and replaced this one; its
    // entry must stay.
    if (it != Targets().end() && it->second == this)
        Targets().erase(it);
    m_window = nullptr;
}

namespace qm {

COleDropTarget* FindDropTarget(HWND window)
{
    auto it = Targets().find(window);
    return it == Targets().end() ? nullptr : it->second;
}

} // namespace qm
