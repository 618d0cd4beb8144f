/*
 * Keeps a parsed item list and a selected index, which change through input triggers or through a
 * choice in the pop-up menu. Showing the menu rereads the inputs, builds the menu and returns
 * while it is open; MenuClosed later turns the command into an index, fires the outputs and
 * refreshes the view. Commands and item indices differ by kFirstCommand, so the numbering in
 * BuildMenu has to agree with the ids FindItem looks up. m_menuOpen keeps a second menu from
 * opening over the first, and m_alive tells the callback whether the component still exists.
 */
#include "components/gui/InstGuiDropList.h"

#include "engine/SchematicView.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/RunMode.h"
#include "model/SchematicControlArea.h"
#include "platform/Archive.h"
#include "platform/Menu.h"
#include "platform/Monitors.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

REGISTER_COMPONENT_CLASS(CInstGuiDropList, CreateComponentOf<CInstGuiDropList>);

namespace {

enum Input : short { inView, inX, inY, inItems, inShow, inSelected, inColumns };
enum Output : short { outText, outIndex, outCount, outCancelled };

int PrimaryScreenHeight()
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoA(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcMonitor.bottom - info.rcMonitor.top;
}

} // namespace

CInstGuiDropList::CInstGuiDropList(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

CInstGuiDropList::~CInstGuiDropList()
{
    if (m_menuOpen)
        qm::EndMenu();
}

void CInstGuiDropList::Rebuild(int id)
{
    m_items = std::make_unique<CDropListItems>(GetInput(inItems)->GetString(id));
    const int wanted = GetInput(inSelected)->GetInt(id);
    // An index that no item has becomes 0, even with an empty list, so readers of m_selected still
    // have to look the item up.
    m_selected = m_items->FindItem(wanted, true) ? wanted : 0;
}

void CInstGuiDropList::EnsureItems()
{
    // A pull before any build keeps the loaded index.
    if (!m_items)
        m_items = std::make_unique<CDropListItems>(GetInput(inItems)->GetString(NewTriggerId()));
}

void CInstGuiDropList::Initialise()
{
    Rebuild(NewTriggerId());
}

void CInstGuiDropList::L2R_TriggerId(int id, short index)
{
    switch (index) {
    case inItems: Rebuild(id); break;
    case inShow: ShowMenu(id); break;
    case inSelected:
        // Unlike Rebuild, an unknown index here leaves the selection as it was. Nothing is fired
        // in either case.
        if (GetInput(inSelected)->GetLinkCount() > 0 && m_items) {
            const int wanted = GetInput(inSelected)->GetInt(id);
            if (m_items->FindItem(wanted, true))
                m_selected = wanted;
        }
        break;
    default: break;
    }
}

CString CInstGuiDropList::R2L_GetString(int /*id*/, short index)
{
    EnsureItems();
    if (index != outText)
        return CString();
    const CDropListItems::Entry* entry = m_items->FindItem(m_selected, true);
    return entry ? entry->text : CString();
}

int CInstGuiDropList::R2L_GetInt(int /*id*/, short index)
{
    EnsureItems();
    if (index == outIndex)
        return m_selected;
    if (index == outCount)
        return m_items->GetCount();
    return 0;
}

void CInstGuiDropList::LoadData(CArchive& ar, WORD /*version*/)
{
    ar >> m_selected;
}

void CInstGuiDropList::SaveData(CArchive& ar)
{
    ar << m_selected;
}

int CInstGuiDropList::ColumnLength(int id, int count)
{
    return ColumnLengthOf(GetInput(inColumns)->GetString(id), count);
}

int CInstGuiDropList::ColumnLengthOf(const CString& style, int count)
{
    const int itemHeight = qm::MenuItemHeight(), screenHeight = PrimaryScreenHeight();
    // One spare row is allowed for. With a screen of 1080 and items of 20, 60 items need 61 * 20 =
    // 1220, so columns hold 1080 / 20 - 1 = 53; 30 items need 620 and stay in one column.
    int length = (count + 1) * itemHeight > screenHeight ? screenHeight / itemHeight - 1 : 0;
    // A text such as "12 rows" gives 12, while "0" or a word without a leading number keeps the
    // automatic length.
    if (style == CString("Scroll"))
        length = 0;
    else if (!style.IsEmpty() && style != CString("AutoCol") && std::atoi(style.GetString()) > 0)
        length = std::atoi(style.GetString());
    return length;
}

std::unique_ptr<CMenu> CInstGuiDropList::BuildMenu(const CDropListItems& items, int columnLength, int checked,
                                                   const std::vector<int>& greyed)
{
    auto top = std::make_unique<CMenu>();
    struct OpenMenu {
        CMenu* menu;
        int entries;
    };
    // The stack of menus being filled, innermost last. Each has its own entry count, so column
    // breaks start afresh in every submenu.
    std::vector<OpenMenu> open{{top.get(), 0}};
    UINT command = kFirstCommand;
    const auto& entries = items.GetEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CDropListItems::Entry& entry = entries[i];
        // The break is decided on the menu that was current before the item,
        // before any submenu closes for it.
        UINT flags = MF_STRING;
        // With a length of 10 the break falls on the 11th and 21st entry of a menu, never on its
        // first.
        if (columnLength > 0 && open.back().entries > 0 && open.back().entries % columnLength == 0)
            flags = MF_MENUBARBREAK;
        if (entry.text == CString(CDropListItems::kSeparator))
            flags |= MF_SEPARATOR;
        else if (std::find(greyed.begin(), greyed.end(), entry.id) != greyed.end())
            flags |= MF_GRAYED;
        // Going from depth 3 to depth 1 closes two submenus; the size check keeps the top menu on
        // the stack.
        if (i > 0)
            for (int n = entries[i - 1].depth - entry.depth; n > 0 && open.size() > 1; --n)
                open.pop_back();
        ++open.back().entries;
        // An entry is a submenu title when the next one lies deeper. Titles use up no command id,
        // but separators do: A, then title B holding C and D, gives A 64000, C 64001 and D 64002.
        if (i + 1 < entries.size() && entries[i + 1].depth > entry.depth)
            open.push_back({open.back().menu->AppendPopup(MF_STRING, entry.text), 0});
        else
            open.back().menu->AppendMenu(flags, command++, entry.text);
    }
    if (checked >= 0 && items.FindItem(checked, true))
        top->CheckMenuItem(kFirstCommand + checked, MF_CHECKED);
    return top;
}

void CInstGuiDropList::ShowMenu(int id)
{
    CSynth* synth = SynthOf(GetEngine());
    if (!synth || m_menuOpen)
        return;
    const float x = GetInput(inX)->GetFloat(id), y = GetInput(inY)->GetFloat(id);
    CWndArea* area = GetInput(inView)->GetWndArea(id, RectF(x, y, 1, 1), 1.0f);
    if (!area || !area->GetWindow())
        return;
    const bool selectionLinked = GetInput(inSelected)->GetLinkCount() > 0;
    const int wanted = GetInput(inSelected)->GetInt(id);
    Rebuild(id);
    // Taken from the input and not from m_selected, which Rebuild sets to 0 for an unknown index
    // and which would then tick the wrong item.
    const int checked = selectionLinked && m_items->FindItem(wanted, true) ? wanted : -1;
    std::shared_ptr<CMenu> menu = BuildMenu(*m_items, ColumnLength(id, m_items->GetCount()), checked);
    const RectF r = area->GetRect();
    // Adding 0.5 before the cut rounds to the nearest pixel, 10.6 to 11. The point is in client
    // coordinates until the next call converts it.
    POINT at{static_cast<LONG>(r.X + 0.5f), static_cast<LONG>(r.Y + 0.5f)};
    ClientToScreen(area->GetWindow(), &at);
    // The callback holds the menu until the tracker is done with it.
    std::weak_ptr<bool> alive = m_alive;
    // The flag takes the call's result, so a menu that could not be opened does not block the next
    // trigger.
    m_menuOpen = qm::TrackPopupMenuAsync(*menu, at, area->GetWindow(), [this, alive, menu](UINT command) {
        // The weak pointer has expired once the component is gone, and then no member may be
        // touched.
        if (alive.lock())
            MenuClosed(command);
    });
}

void CInstGuiDropList::MenuClosed(UINT command)
{
    // Cleared before the outputs fire, so a component reacting to them can open the menu again.
    m_menuOpen = false;
    const int index = static_cast<int>(command) - static_cast<int>(kFirstCommand);
    // Command 0 means closed without a choice. The index is looked up again because a trigger may
    // have rebuilt the items while the menu was open.
    if (command != 0 && m_items && m_items->FindItem(index, true)) {
        m_selected = index;
        GetOutput(outText)->Trigger(NewTriggerId());
        GetOutput(outIndex)->Trigger(NewTriggerId());
    } else {
        GetOutput(outCancelled)->Trigger(NewTriggerId());
    }
    if (CSynth* synth = SynthOf(GetEngine())) {
        ISchematicView* view = synth->GetSchematicView();
        if (!IsPluginRunMode() && view)
            view->RebuildBackBuffers();
        else
            synth->InvalidateView();
    }
}
