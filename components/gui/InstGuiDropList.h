#pragma once

// CInstGuiDropList (237): a pop-up menu over a point of a view, opened by a
// trigger, built from an item text with submenus, separators and columns
// (CDropListItems); the chosen item's index and text are its outputs. It
// draws nothing. The menu is the window layer's (qm::TrackPopupMenuAsync):
// the trigger opens it and returns, and the choice arrives once the menu
// has closed, so the schematic keeps running meanwhile.
//
// Threads: the GUI thread.

#include "components/gui/DropListItems.h"
#include "model/Inst.h"

#include <memory>
#include <vector>

class CMenu;

class CInstGuiDropList : public CInst {
public:
    static constexpr short kTypeId = 237;
    static constexpr UINT kFirstCommand = 64000;

    CInstGuiDropList(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstGuiDropList() override;

    void L2R_TriggerId(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    void Initialise() override;
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;

    // The menu of the items as it shows, command ids from kFirstCommand;
    // columns of columnLength items (0: one column); the item with the
    // index checked (-1: none) and those with the greyed indices greyed
    // (separators neither).
    static std::unique_ptr<CMenu> BuildMenu(const CDropListItems& items, int columnLength, int checked,
                                            const std::vector<int>& greyed = {});
    // Items per column for a count of items: 0 for one column.
    int ColumnLength(int id, int count);
    // The same for a style text: "Scroll" one column, a leading number
    // above 0 columns of that length, else columns as the screen needs.
    static int ColumnLengthOf(const CString& style, int count);

    int GetSelected() const { return m_selected; }
    const CDropListItems* GetItems() const { return m_items.get(); }
    bool IsMenuOpen() const { return m_menuOpen; }

private:
    // Parses input 3 anew; the selection becomes input 5's value when that
    // is an item, else 0.
    void Rebuild(int id);
    void EnsureItems();
    void ShowMenu(int id);
    void MenuClosed(UINT command);

    int m_selected = 0;
    std::unique_ptr<CDropListItems> m_items;
    bool m_menuOpen = false;
    std::shared_ptr<bool> m_alive =
        std::make_shared<bool>(true); // gone with the component: the menu callback checks it
};
