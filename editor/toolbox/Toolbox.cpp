/*
 * Keeps the toolbox entries and moves them between the library, the list panel, the recent list
 * and the schematic window. Entries are owned by m_library and m_selectionItems, while m_recent
 * and the list panel hold plain pointers to them, so those pointers must be dropped before an
 * entry is destroyed. RefreshList rebuilds the visible list from the filter state, and changes to
 * that state show after it runs. The insert methods meet in InsertCopies, which limits the count,
 * hands the copies to the window and then updates the recent list and its file.
 */
#include "editor/toolbox/Toolbox.h"

#include "editor/SchematicWnd.h"
#include "editor/library/Module.h"
#include "editor/library/ModuleTags.h"
#include "editor/toolbox/ToolboxSearch.h"
#include "engine/FileUtils.h"
#include "engine/Folders.h"
#include "engine/ModuleLibrary.h"
#include "engine/Preferences.h"
#include "model/ComponentFactory.h"
#include "model/InstCustom.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/File.h"
#include "platform/MemFileBytes.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// The types set the file layout: the archive writes a WORD as two bytes and an int as four, so
// changing a type here changes the format.
constexpr WORD kRecentFileVersion = 160;
constexpr int kRecentModule = 0;
constexpr int kRecentType = 1;
constexpr int kRecentEnd = -1;

CString LowerPath(const CString& path)
{
    // MakeLower works in place, so the copy keeps the caller's path as it was.
    CString lower = path;
    return lower.MakeLower();
}

// The watcher ignores what the toolbox itself writes into the watched folders.
class CWatcherPause {
public:
    // A null watcher makes the guard do nothing, so callers can pass m_watcher.get() unchecked.
    explicit CWatcherPause(CModuleFolderWatcher* watcher) : m_watcher(watcher)
    {
        if (m_watcher)
            m_watcher->Pause();
    }
    ~CWatcherPause()
    {
        if (m_watcher)
            m_watcher->Resume();
    }
    // A copy would call Resume a second time for one Pause.
    CWatcherPause(const CWatcherPause&) = delete;
    CWatcherPause& operator=(const CWatcherPause&) = delete;

private:
    CModuleFolderWatcher* m_watcher;
};

} // namespace

CToolbox::CToolbox() = default;

CToolbox::~CToolbox()
{
    // Done while the members still exist, so the window is told to let go of a toolbox that is
    // still whole.
    AttachSchematicWnd(nullptr);
    // The list panel points at the entries, which go first.
    m_listPanel.SetItems({});
    m_recent.clear();
}

// ---- Filling the library -------------------------------------------------------------------

CGOToolboxItem* CToolbox::AddType(int typeId)
{
    // Where no prototype is made the result is null, which AddPrototype hands back without adding
    // an entry.
    return AddPrototype(CInstCustom::CreateStandaloneComponent(static_cast<short>(typeId)));
}

CGOToolboxItem* CToolbox::AddPrototype(std::unique_ptr<CInst> prototype)
{
    if (!prototype)
        return nullptr;
    m_library.push_back(std::make_unique<CGOToolboxItem>(this, std::move(prototype)));
    // The entry lives on the heap behind a unique_ptr, so this pointer stays valid when m_library
    // grows and reallocates. The recent list and the list panel depend on that.
    return m_library.back().get();
}

CGOToolboxItem* CToolbox::AddModule(std::unique_ptr<CModule> module)
{
    if (!module)
        return nullptr;
    m_library.push_back(std::make_unique<CGOToolboxItem>(this, std::move(module)));
    return m_library.back().get();
}

int CToolbox::AddAllTypes()
{
    int added = 0;
    for (int id = 0; id < kComponentTypeSlots; ++id)
        if (AddType(id))
            ++added;
    return added;
}

int CToolbox::AddModuleFolder(const CString& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> files;
    // The error-code forms keep a missing or unreadable folder from throwing. If the folder cannot
    // be opened the loop does not run and the result is 0; if a later step fails, the walk ends
    // but the files found so far are still loaded.
    for (fs::recursive_directory_iterator it(Cp1252ToUtf8(folder), error), end; !error && it != end;
         it.increment(error))
        if (it->is_regular_file(error) && it->path().extension() == ".hom")
            files.push_back(it->path());
    std::sort(files.begin(), files.end()); // the same order on every run
    int added = 0;
    for (const fs::path& file : files) {
        auto module = std::make_unique<CModule>();
        WORD version = 0;
        // Only the header: the module itself is read when it is needed.
        if (!module->LoadFromFile(Utf8ToCp1252(file.string()), true, version))
            continue;
        AddModule(std::move(module));
        ++added;
    }
    return added;
}

// ---- The window ------------------------------------------------------------------------------

void CToolbox::AttachSchematicWnd(CSchematicWnd* window)
{
    // Also ends any call back from the windows below: m_schematicWnd already has its new value
    // when SetToolbox is called, so a nested call with the same value returns here.
    if (window == m_schematicWnd)
        return;
    CSchematicWnd* old = m_schematicWnd;
    m_schematicWnd = nullptr;
    if (old)
        old->SetToolbox(nullptr);
    m_schematicWnd = window;
    if (window)
        window->SetToolbox(this);
}

// ---- Listing ---------------------------------------------------------------------------------

void CToolbox::SetSearchText(const CString& text)
{
    m_filter.m_searchText = text;
    RefreshList(true);
}

void CToolbox::RefreshList(bool selectFirst)
{
    const std::vector<CString> words = SplitSearchWords(m_filter.m_searchText);
    std::vector<CGOToolboxItem*> source;
    // Recent mode wins over the selection's entries. In the other modes those entries, when there
    // are some, replace the library instead of joining it.
    if (m_filter.m_listMode == CToolboxFilter::Recent)
        source = m_recent;
    else
        for (const auto& item : m_selectionItems.empty() ? m_library : m_selectionItems)
            source.push_back(item.get());
    std::vector<CGOToolboxItem*> listed;
    for (CGOToolboxItem* item : source) {
        // Reset before the tests, so an entry that drops out does not keep the score of an earlier
        // search.
        item->SetScore(0);
        if (!IsToolboxItemShown(*item) || !m_filter.Matches(*item))
            continue;
        int score = 0;
        if (!ScoreToolboxItem(*item, words, score))
            continue;
        item->SetScore(score);
        listed.push_back(item);
    }
    const bool searching = !words.empty();
    // The sort is stable, so entries that compare equal keep their source order.
    std::stable_sort(listed.begin(), listed.end(), [searching](const CGOToolboxItem* a, const CGOToolboxItem* b) {
        return CompareToolboxItems(searching, a, b);
    });
    m_listPanel.SetItems(listed);
    if (selectFirst && !listed.empty()) {
        m_listPanel.SelectItem(listed.front(), false); // which paints the list
        return;
    }
    // Reached when no selection was asked for, which keeps the scroll position, or when nothing
    // matched, which goes back to the top.
    m_listPanel.SetScroll(selectFirst ? 0 : m_listPanel.GetScroll());
    m_listPanel.Redraw();
}

void CToolbox::ResetFilters()
{
    // The filter fields and the panes that display them are cleared separately, then the list is
    // rebuilt once from the result.
    m_filter.m_searchText.Empty();
    m_filter.m_tags.clear();
    m_filter.m_connectorTypes.clear();
    m_filter.m_kindMask = 0;
    m_searchBox.Clear();
    m_filterBar.ClearSelection(true);
    m_tagBar.ClearSelection();
    RefreshList(true);
}

// ---- Inserting -------------------------------------------------------------------------------

bool CToolbox::CanInsert(const CGOToolboxItem& item)
{
    if (!m_schematicWnd)
        return false;
    // An allowance of -1 means no limit, 0 means refused, and a positive number is how many copies
    // still fit.
    const int allowance = m_schematicWnd->GetModel().CanCreateToolboxItem(item);
    return allowance == -1 || allowance > 0;
}

void CToolbox::InsertItem(CGOToolboxItem* item, int count)
{
    InsertCopies(item, count, nullptr);
}

void CToolbox::InsertCopies(CGOToolboxItem* item, int count, const CPoint* at)
{
    if (!m_schematicWnd || !item)
        return;
    const int allowance = m_schematicWnd->GetModel().CanCreateToolboxItem(*item);
    // With an allowance of 3, a count of 5 becomes 3 and a count of 0 becomes 1. With -1 the 5
    // stands, and with 0 the result is 0 and the item is refused.
    int n = std::max(count, 1);
    if (allowance != -1)
        n = std::min(n, allowance);
    if (n <= 0) {
        m_schematicWnd->ShowRefusedItem(*item);
        return;
    }
    // The same pointer n times, one per copy; AddToRecent folds the repeats into one recent entry.
    const std::vector<CGOToolboxItem*> items(static_cast<std::size_t>(n), item);
    if (at)
        m_schematicWnd->DropToolboxItemsAt(items, *at);
    else
        m_schematicWnd->DropToolboxItems(items);
    AddToRecent(items);
}

void CToolbox::InsertCurrent()
{
    InsertItem(m_listPanel.GetCurrentItem(), m_listPanel.GetInsertCount());
}

bool CToolbox::DropItemAt(CGOToolboxItem* item, CPoint screenPoint)
{
    if (!m_schematicWnd || !item || !m_schematicWnd->GetSafeHwnd())
        return false;
    RECT window{};
    m_schematicWnd->GetWindowRect(&window);
    if (!CRect(window).PtInRect(screenPoint))
        return false;
    // The test above used screen coordinates, but the drop needs client ones: with the client
    // origin at screen (200, 100), a release at (250, 180) becomes (50, 80).
    POINT client{screenPoint.x, screenPoint.y};
    m_schematicWnd->ScreenToClient(&client);
    const CPoint at(client.x, client.y);
    InsertCopies(item, item == m_listPanel.GetCurrentItem() ? m_listPanel.GetInsertCount() : 1, &at);
    // True says that the release was over the window, even if InsertCopies refused the item.
    return true;
}

void CToolbox::InsertFavourite(int index, int count)
{
    // The index counts favourites in library order, not library positions, and the list is
    // gathered afresh on each call. An index outside it does nothing.
    std::vector<CGOToolboxItem*> favourites;
    CollectFavourites(favourites);
    if (index >= 0 && index < static_cast<int>(favourites.size()))
        InsertItem(favourites[static_cast<std::size_t>(index)], count);
}

void CToolbox::InsertRecent(int index, int count)
{
    // Inserting reorders the list, so an index is good for one call: with {A, B, C}, a successful
    // insert of index 2 leaves {C, A, B} if the size limit allows three.
    if (index >= 0 && index < static_cast<int>(m_recent.size()))
        InsertItem(m_recent[static_cast<std::size_t>(index)], count);
}

void CToolbox::CollectFavourites(std::vector<CGOToolboxItem*>& out) const
{
    out.clear();
    for (const auto& item : m_library)
        if (item->IsFavourite())
            out.push_back(item.get());
}

CGOToolboxItem* CToolbox::FindSystemModuleByName(const CString& name) const
{
    for (const auto& item : m_library)
        if (item->GetModuleEntry() && item->IsSystemModule() && item->GetModuleEntry()->GetName() == name)
            return item.get();
    return nullptr;
}

int CToolbox::IndexOfType(int typeId) const
{
    // Module entries are passed over, so a module never answers for a component type.
    for (std::size_t i = 0; i < m_library.size(); ++i)
        if (!m_library[i]->GetModuleEntry() && m_library[i]->GetPrototype() && m_library[i]->GetTypeId() == typeId)
            return static_cast<int>(i);
    return -1;
}

int CToolbox::IndexOfModulePath(const CString& path) const
{
    const CString wanted = LowerPath(path);
    for (std::size_t i = 0; i < m_library.size(); ++i)
        if (const CModule* module = m_library[i]->GetModuleEntry(); module && LowerPath(module->GetPath()) == wanted)
            return static_cast<int>(i);
    return -1;
}

// ---- The recent list -------------------------------------------------------------------------

void CToolbox::RemoveFromRecent(const CGOToolboxItem* item)
{
    // Removing one match is enough, because AddToRecent never stores the same pointer twice.
    const auto it = std::find(m_recent.begin(), m_recent.end(), item);
    if (it != m_recent.end())
        m_recent.erase(it);
}

void CToolbox::AddToRecent(const std::vector<CGOToolboxItem*>& items)
{
    // The given entries at the front in their order, each once (an entry
    // inserted several times at once is one recent entry), then the others.
    std::vector<CGOToolboxItem*> recent;
    // With m_recent {A, B}, adding {C, C, A} gives {C, A, B}. Null pointers are dropped here, so
    // users of m_recent need not test for them.
    auto addOnce = [&recent](CGOToolboxItem* item) {
        if (item && std::find(recent.begin(), recent.end(), item) == recent.end())
            recent.push_back(item);
    };
    for (CGOToolboxItem* item : items)
        addOnce(item);
    for (CGOToolboxItem* item : m_recent)
        addOnce(item);
    // The preference is forced into 0 to kRecentLimit; at 0 the recent list is emptied.
    const int limit = std::clamp(CPreferences::Get().m_recentToolboxItemsSize, 0, kRecentLimit);
    if (static_cast<int>(recent.size()) > limit)
        recent.resize(static_cast<std::size_t>(limit));
    // Replaced only now, because the loop above still reads the old list.
    m_recent = std::move(recent);
    SaveRecentModules();
    if (m_filter.m_listMode == CToolboxFilter::Recent)
        RefreshList(true);
}

void CToolbox::AddTypeToRecent(int typeId)
{
    const int index = IndexOfType(typeId);
    if (index >= 0)
        AddToRecent({m_library[static_cast<std::size_t>(index)].get()});
}

int CToolbox::LibraryIndexOfRecent(const CGOToolboxItem* item) const
{
    // A recent entry may come from the schematic's selection, so its library counterpart is found
    // by path or type id, not by pointer. A module without a path has none and gives -1.
    if (const CModule* module = item->GetModuleEntry())
        return module->GetPath().IsEmpty() ? -1 : IndexOfModulePath(module->GetPath());
    return item->GetPrototype() ? IndexOfType(item->GetTypeId()) : -1;
}

std::string CToolbox::RecentFileBytes() const
{
    CMemFile file;
    {
        // The inner scope ends the archive before the bytes are taken from the memory file; Close
        // writes out what the archive still buffers.
        CArchive ar(&file, CArchive::store);
        ar << kRecentFileVersion;
        for (const CGOToolboxItem* item : m_recent) {
            const int index = LibraryIndexOfRecent(item);
            // Left out of the file only; the entry stays in m_recent for this session.
            if (index < 0)
                continue;
            const CGOToolboxItem& match = *m_library[static_cast<std::size_t>(index)];
            // The matched library entry is written, not the recent one. Its type id is narrowed to
            // 16 bits as in AddType, then widened with its sign, so it takes four bytes in the
            // file.
            if (const CModule* module = match.GetModuleEntry())
                ar << index << kRecentModule << module->GetPath();
            else
                ar << index << kRecentType << static_cast<int>(static_cast<short>(match.GetTypeId()));
        }
        // Cannot be mistaken for an entry, since negative indexes were skipped above.
        ar << kRecentEnd;
        ar.Close();
    }
    return MemFileBytes(file);
}

CString CToolbox::GetRecentFilePath()
{
    return GetProductAppDataFolder() + "/recent.dat";
}

bool CToolbox::SaveRecentModules() const
{
    const CString path = GetRecentFilePath();
    CreateFolderPath(GetPathFolder(path));
    const std::string bytes = RecentFileBytes();
    // Written whole or not at all: a failed write keeps the old list.
    return WriteFileReplacing(Cp1252ToUtf8(path), bytes.data(), bytes.size());
}

// ---- Saving modules into the library ----------------------------------------------------------

void CToolbox::AddModulesToLibrary(const std::vector<CModuleRef>& handles)
{
    for (const CModuleRef& handle : handles) {
        if (!handle.IsModule())
            continue;
        CString name = handle.GetLabel();
        if (name.IsEmpty())
            name = "New Module";
        auto module = std::make_unique<CModule>(name, handle.GetComponent());
        module->SetKeepLoaded(true);
        // Taken before the module is moved away. It stays valid because the new entry, which ends
        // up in m_library, owns the module.
        CModule* entry = module.get();
        AddToUserLibrary(std::make_unique<CGOToolboxItem>(this, std::move(module)));
        // Without a file behind it the entry must keep its module, or it is lost.
        if (!entry->GetPath().IsEmpty())
            entry->SetKeepLoaded(false);
    }
    {
        // The saves in the loop took and released their own pauses, so this one does not overlap
        // them. The tag files are rebuilt once, after the last module is added.
        const CWatcherPause pause(m_watcher.get());
        RebuildTagFiles(m_library);
    }
    if (m_listPanel.GetSafeHwnd())
        m_listPanel.SetFocus();
    m_listPanel.Redraw();
}

void CToolbox::AddToUserLibrary(std::unique_ptr<CGOToolboxItem> item)
{
    // The item was passed by value, so one without a module is destroyed on return.
    if (!item || !item->GetModuleEntry())
        return;
    // The tag filter stays active while the others are cleared below. Giving the entry the same
    // tags, before it is listed and saved, lets it match that filter.
    if (!m_filter.m_tags.empty())
        item->SetTags(m_filter.m_tags);
    CGOToolboxItem* added = item.get();
    m_library.push_back(std::move(item));
    m_filter.m_searchText.Empty();
    m_filter.m_connectorTypes.clear();
    m_filter.m_kindMask = 0;
    m_searchBox.Clear();
    m_filterBar.ClearSelection(true);
    RefreshList(true);
    // RefreshList has just selected the first entry, so the new one must be selected after it.
    m_listPanel.SelectItem(added, false);
    // Saved last: if the write fails, the entry is already in the library and listed.
    SaveItemToFolder(added, "User");
}

bool CToolbox::SaveItemToFolder(CGOToolboxItem* item, const CString& folderName)
{
    CModule* module = item ? item->GetModuleEntry() : nullptr;
    if (!module)
        return false;
    // The guard is destroyed after the return expression has run, so the watcher stays paused for
    // the whole save.
    const CWatcherPause pause(m_watcher.get());
    return module->SaveToFile(BuildModuleFileName(item->GetName(), folderName));
}

// ---- Entries of the schematic's selection ------------------------------------------------------

void CToolbox::ShowSelectionItems(const std::vector<CModuleRef>& handles)
{
    // Leaves the list panel empty, and the new entries appear only at the next RefreshList, which
    // UpdateSelectionMode triggers. If no handle yields an entry, m_selectionItems stays empty and
    // the library is listed again.
    ClearSelectionItems();
    for (const CModuleRef& handle : handles) {
        if (handle.IsEmpty())
            continue;
        if (handle.IsModule()) {
            auto module = std::make_unique<CModule>(handle.GetLabel(), handle.GetComponent());
            module->SetKeepLoaded(true); // no file stands behind it
            m_selectionItems.push_back(std::make_unique<CGOToolboxItem>(this, std::move(module)));
        } else if (auto prototype = CInstCustom::CreateStandaloneComponent(handle.GetTypeId())) {
            m_selectionItems.push_back(std::make_unique<CGOToolboxItem>(this, std::move(prototype)));
        }
    }
}

void CToolbox::ClearSelectionItems()
{
    // The order matters: the panel and the recent list let go of the entries before clear destroys
    // them. The recent file is not rewritten here.
    m_listPanel.SetItems({});
    for (const auto& item : m_selectionItems)
        RemoveFromRecent(item.get());
    m_selectionItems.clear();
    m_listPanel.SetScroll(0);
}

void CToolbox::UpdateSelectionMode()
{
    // Call this after the selection entries have been set or cleared, since both the refresh and
    // the branch below depend on whether there are some.
    ResetFilters();
    CPreferences& preferences = CPreferences::Get();
    if (!m_selectionItems.empty()) {
        if (preferences.m_showTagBar) {
            // Remembers that the tag bar was visible before the selection's entries took over. A
            // second call with the bar already hidden skips this block and keeps the mark.
            preferences.m_tagBarShown = true;
            m_frame.SetShowTagBar(false);
            m_filter.m_tags.clear();
            RefreshList(true);
            m_tagBar.ClearSelection();
        }
        return;
    }
    // Brings the bar back only if it was marked above and is still off; a bar the user had hidden
    // beforehand stays hidden.
    if (preferences.m_tagBarShown && !preferences.m_showTagBar) {
        m_frame.SetShowTagBar(true);
        m_filter.m_tags.clear();
        RefreshList(true);
        m_tagBar.ClearSelection();
    }
    // Cleared in either case, so the next selection starts without an old mark.
    preferences.m_tagBarShown = false;
}
