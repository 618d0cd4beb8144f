#pragma once

// CToolbox: the module library as the editor offers it. It owns the
// entries (one per component type and one per library module), the entries
// made from the schematic's selection and the recent list, the filter and
// the folder watcher; it lists the entries that pass the filter and the
// search in the list panel, inserts entries into the attached schematic
// window, keeps the recent list (and "recent.dat") and saves modules
// dropped on it into the user library.
//
// The panes (list panel, search box, filter bar, tag bar) and the frame
// that lays them out are members; each works without its window, so the
// lists can be used, and tested, without a display.
//
// "recent.dat" (per-user product folder, archive, little-endian): i16 160;
// per recent entry that has a library counterpart, most recent first, the
// library index (i32), the kind (i32: 0 module, 1 component type) and the
// module file's path (string) or the type id (i32); then i32 -1.
//
// Threads: the GUI thread.

#include "editor/library/ModuleFolderWatcher.h"
#include "editor/toolbox/ToolboxFilter.h"
#include "editor/toolbox/ToolboxFilterBar.h"
#include "editor/toolbox/ToolboxFrame.h"
#include "editor/toolbox/ToolboxItem.h"
#include "editor/toolbox/ToolboxItemOwner.h"
#include "editor/toolbox/ToolboxItemsWnd.h"
#include "editor/toolbox/ToolboxSearchBox.h"
#include "editor/toolbox/ToolboxTagBar.h"
#include "model/ModuleRef.h"
#include "platform/CString.h"

#include <memory>
#include <string>
#include <vector>

class CInst;
class CSchematicWnd;

class CToolbox : public IToolboxItemOwner {
public:
    static constexpr int kRecentLimit = 100;

    CToolbox();
    ~CToolbox();
    CToolbox(const CToolbox&) = delete;
    CToolbox& operator=(const CToolbox&) = delete;

    // ---- Filling the library --------------------------------------------------------
    // An entry for a component type (its prototype, when the factory makes
    // one), or for a module entry; the toolbox lists it from the next refresh.
    CGOToolboxItem* AddType(int typeId);
    CGOToolboxItem* AddPrototype(std::unique_ptr<CInst> prototype);
    CGOToolboxItem* AddModule(std::unique_ptr<CModule> module);
    // Every component type that makes a display prototype, and every module
    // file (".hom") in the folders and below; returns how many were added.
    int AddAllTypes();
    int AddModuleFolder(const CString& folder);
    const std::vector<std::unique_ptr<CGOToolboxItem>>& GetLibrary() const { return m_library; }
    const std::vector<std::unique_ptr<CGOToolboxItem>>& GetSelectionItems() const { return m_selectionItems; }
    const std::vector<CGOToolboxItem*>& GetRecent() const { return m_recent; }

    // ---- The window and the panes -------------------------------------------------------
    // Links both sides; null detaches.
    void AttachSchematicWnd(CSchematicWnd* window);
    CSchematicWnd* GetSchematicWnd() const { return m_schematicWnd; }
    CToolboxItemsWnd& GetListPanel() { return m_listPanel; }
    CToolboxFrame& GetFrame() { return m_frame; }
    CToolboxSearchBox& GetSearchBox() { return m_searchBox; }
    CToolboxFilterBar& GetFilterBar() { return m_filterBar; }
    CToolboxTagBar& GetTagBar() { return m_tagBar; }
    // The folder watcher, owned; may be null.
    void SetWatcher(std::unique_ptr<CModuleFolderWatcher> watcher) { m_watcher = std::move(watcher); }
    CModuleFolderWatcher* GetWatcher() const { return m_watcher.get(); }
    void LayoutFrame() { m_frame.Layout(); }

    // ---- Listing ---------------------------------------------------------------------
    CToolboxFilter& GetFilter() { return m_filter; }
    // The search text, then the list again with its first entry selected.
    void SetSearchText(const CString& text);
    // Lists the entries that pass the filter and the search, in order.
    void RefreshList(bool selectFirst);
    // Search text, tags, connector types and kinds cleared (the list mode stays).
    void ResetFilters();
    bool IsShowingSelectionItems() const { return !m_selectionItems.empty(); }

    // ---- Inserting -------------------------------------------------------------------
    // A window is attached and the shown module may take the entry.
    bool CanInsert(const CGOToolboxItem& item) override;
    const CGOToolboxItem* GetCurrentItem() const override { return m_listPanel.GetCurrentItem(); }
    int GetCurrentInsertCount() const override { return m_listPanel.GetInsertCount(); }
    // count copies (at least 1, at most what the module may take) into the
    // window's shown module, then onto the recent list.
    void InsertItem(CGOToolboxItem* item, int count);
    void InsertFavourite(int index, int count);
    void InsertRecent(int index, int count);
    // The current entry of the list panel, as often as its insert count says.
    void InsertCurrent();
    // An entry dragged out of the list and released at a screen point: over
    // the attached window, inserted there as InsertItem does (the insert
    // count when it is the current entry). False elsewhere.
    bool DropItemAt(CGOToolboxItem* item, CPoint screenPoint);
    void CollectFavourites(std::vector<CGOToolboxItem*>& out) const;
    // The first system module of exactly that name; null when none.
    CGOToolboxItem* FindSystemModuleByName(const CString& name) const;
    int IndexOfType(int typeId) const;
    // Compared without regard to case.
    int IndexOfModulePath(const CString& path) const;

    // ---- The recent list -------------------------------------------------------------
    void AddToRecent(const std::vector<CGOToolboxItem*>& items);
    void AddTypeToRecent(int typeId);
    // Writes "recent.dat"; false when the file cannot be written.
    bool SaveRecentModules() const;
    std::string RecentFileBytes() const;
    static CString GetRecentFilePath();

    // ---- Saving modules into the library --------------------------------------------
    // Modules dropped on the toolbox become user library modules.
    void AddModulesToLibrary(const std::vector<CModuleRef>& handles);
    // Appends a module entry, lists it selected and saves it in "User".
    void AddToUserLibrary(std::unique_ptr<CGOToolboxItem> item);
    // False when the file cannot be written; the entry then stays without one.
    bool SaveItemToFolder(CGOToolboxItem* item, const CString& folderName);

    // ---- Entries of the schematic's selection -----------------------------------------
    void ShowSelectionItems(const std::vector<CModuleRef>& handles);
    void ClearSelectionItems();
    void UpdateSelectionMode();

private:
    void RemoveFromRecent(const CGOToolboxItem* item);
    // The copies of item that the shown module may take of count (at
    // least 1), at a window point of the attached window or, without one,
    // at its insert point; then onto the recent list.
    void InsertCopies(CGOToolboxItem* item, int count, const CPoint* at);
    int LibraryIndexOfRecent(const CGOToolboxItem* item) const;

    std::vector<std::unique_ptr<CGOToolboxItem>> m_library;
    std::vector<std::unique_ptr<CGOToolboxItem>> m_selectionItems;
    std::vector<CGOToolboxItem*> m_recent; // into the two lists above, most recent first
    CToolboxFilter m_filter;
    CSchematicWnd* m_schematicWnd = nullptr; // borrowed; detaches itself when it goes
    std::unique_ptr<CModuleFolderWatcher> m_watcher;
    CToolboxItemsWnd m_listPanel{this};
    CToolboxSearchBox m_searchBox{this};
    CToolboxFilterBar m_filterBar;
    CToolboxTagBar m_tagBar{this};
    CToolboxFrame m_frame{this};
};
