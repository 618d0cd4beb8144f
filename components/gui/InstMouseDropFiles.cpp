/*
 * Follows files dragged over an area and offers the accepted ones on its outputs. An entering drag
 * is filtered once by Accepted, and its list is kept while the pointer stays inside; the drop
 * filters again. The m_over flag links the events: it is set on an accepted entry and cleared on
 * leaving or dropping, and output 3 fires on each change. Each event uses one trigger id for its
 * pulls and outputs.
 */
#include "components/gui/InstMouseDropFiles.h"

#include "components/data/memory/MemPins.h"
#include "engine/Folders.h"
#include "engine/TextUtils.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ViewMouseEvent.h"
#include "platform/File.h"

#include <algorithm>

REGISTER_COMPONENT_CLASS(CInstMouseDropFiles, CreateComponentOf<CInstMouseDropFiles>);

namespace {

// What a filter item keeps of itself: the extension's own characters.
constexpr const char* kNotInExtensions = " <>|\\/.*?\";,:";

} // namespace

// Returns the names that pass, in their given order. An empty filter admits all files; folders
// depend on the folders flag in either case.
StringArray CInstMouseDropFiles::Accepted(const StringArray& names, const CString& filterText, bool folders,
                                          int maximum)
{
    StringArray accepted;
    if (names.empty())
        return accepted;
    CString filter = filterText;
    filter.Trim();
    filter.MakeLower();
    if (filter.IsEmpty()) {
        for (const CString& name : names)
            if (folders || !FolderExists(name))
                accepted.push_back(name);
    } else {
        CStringVector items;
        SplitString(filter, items, ",", true, true);
        for (CString& item : items) {
            // Brings the usual spellings to one form: wav, .wav and *.WAV all end up as .wav, the
            // case having been lowered above.
            RemoveChars(item, kNotInExtensions);
            item = "." + item;
        }
        for (const CString& name : names) {
            // A folder passes by the folder rule alone, never by a name
            // that looks like a file's.
            if (FolderExists(name)) {
                if (folders)
                    accepted.push_back(name);
                continue;
            }
            // The extension is cut from a copy, so the accepted list keeps the full name in its
            // own case.
            CString copy = name;
            CString extension = CutFileExtension(copy);
            extension.MakeLower();
            if (std::find(items.begin(), items.end(), extension) != items.end())
                accepted.push_back(name);
        }
    }
    // A maximum of zero or less still lets one name through.
    const std::size_t most = static_cast<std::size_t>(std::max(1, maximum));
    if (accepted.size() > most)
        accepted.resize(most);
    return accepted;
}

void CInstMouseDropFiles::L2R_MouseEvent(int id, CViewMouseEvent& event, short /*index*/)
{
    const int kind = event.m_kind;
    if (kind != CViewMouseEvent::filesDraggedOver && kind != CViewMouseEvent::fileDragLeft
        && kind != CViewMouseEvent::filesDropped)
        return;
    const bool dropped = kind == CViewMouseEvent::filesDropped;
    bool inside = false;
    if (kind != CViewMouseEvent::fileDragLeft) {
        CConnectorIn* areaInput = GetInput(1);
        if (const RectF* area = areaInput ? areaInput->GetArea(id) : nullptr) {
            const PointF& p = event.m_point;
            // The left and top edges belong to the area and the right and bottom ones do not, so
            // two adjoining areas never both claim a point.
            inside = p.X >= area->X && p.X < area->X + area->Width && p.Y >= area->Y && p.Y < area->Y + area->Height;
        }
    }
    const int wave = NewTriggerId();
    // The list is filtered when accepted files come in and again on the drop.
    if (inside && (!m_over || dropped)) {
        StringArray accepted = Accepted(event.m_droppedFiles, PullString(*this, 2, wave), PullBoolean(*this, 3, wave),
                                        PullInt(*this, 4, wave));
        // A rejected list leaves m_files as it was. As m_over stays false too, the next drag event
        // inside is filtered again.
        if (accepted.empty()) {
            inside = false;
        } else {
            m_files = std::move(accepted);
            Fire(*this, 0, wave);
        }
    }
    if (inside) {
        m_x = event.m_point.X;
        m_y = event.m_point.Y;
        Fire(*this, 1, wave);
        Fire(*this, 2, wave);
        // A drop fires output 4 while m_over still reads true, then clears it and fires output 3.
        // A drop with no accepted drag before it skips output 3.
        if (dropped) {
            Fire(*this, 4, wave);
            if (m_over) {
                m_over = false;
                Fire(*this, 3, wave);
            }
        } else if (!m_over) {
            m_over = true;
            Fire(*this, 3, wave);
        }
        event.m_handled = true;
    } else if (m_over) {
        m_over = false;
        Fire(*this, 3, wave);
        event.m_handled = true;
    }
}

StringArray* CInstMouseDropFiles::R2L_GetStringArray(int /*id*/, short index)
{
    // Hands out the component's own array, whose contents are replaced at the next accepted entry
    // or drop.
    return index == 0 ? &m_files : nullptr;
}

float CInstMouseDropFiles::R2L_GetFloat(int /*id*/, short index)
{
    return index == 1 ? m_x : index == 2 ? m_y : 0.0f;
}

bool CInstMouseDropFiles::R2L_GetBoolean(int /*id*/, short index)
{
    return index == 3 && m_over;
}
