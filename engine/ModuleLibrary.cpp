/*
 * Reads the module library from disk on each call, without a cache, and chooses the path for a
 * module to be saved. A scan lists the folders two levels deep, splits order prefixes off their
 * names and sorts both levels. Finding a group and building a file name run such a scan first.
 */
#include "engine/ModuleLibrary.h"

#include "engine/Folders.h"
#include "engine/TextUtils.h"
#include "platform/Cp1252.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The sub-folders of a folder by name; "." and ".." never appear.
std::vector<CString> FolderNames(const CString& folder)
{
    std::vector<CString> names;
    std::error_code error;
    // The error-code overloads make a missing folder an empty list, and a failure midway ends the
    // walk with the names found so far.
    for (fs::directory_iterator it(Cp1252ToUtf8(folder), error), end; !error && it != end; it.increment(error)) {
        // Kept apart from error, so an entry whose type cannot be read is skipped without ending
        // the walk.
        std::error_code typeError;
        if (it->is_directory(typeError))
            names.push_back(Utf8ToCp1252(it->path().filename().string()));
    }
    return names;
}

template <class Group>
void SortByOrderThenName(std::vector<Group>& groups)
{
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return a.order != b.order ? a.order < b.order : a.name.Compare(b.name) < 0;
    });
}

template <class Group>
Group MakeGroup(const CString& parent, const CString& folderName)
{
    Group group;
    group.folder = parent + kPathSeparator + folderName;
    group.name = folderName;
    // Only the display name loses the prefix: "(2) Filters" gives name "Filters" and order 2,
    // while folder keeps the real name on disk.
    ParseOrderPrefix(group.name, group.order);
    return group;
}

} // namespace

std::vector<CModuleGroup> ScanModuleLibraryFolder(const CString& modulesFolder)
{
    std::vector<CModuleGroup> groups;
    for (const CString& entry : FolderNames(modulesFolder)) {
        if (entry == "Deleted Modules")
            continue;
        CModuleGroup group = MakeGroup<CModuleGroup>(modulesFolder, entry);
        for (const CString& sub : FolderNames(group.folder))
            group.subGroups.push_back(MakeGroup<CModuleSubGroup>(group.folder, sub));
        SortByOrderThenName(group.subGroups);
        groups.push_back(std::move(group));
    }
    SortByOrderThenName(groups);
    return groups;
}

std::vector<CModuleGroup> ScanModuleLibrary()
{
    return ScanModuleLibraryFolder(GetModulesFolder());
}

CString FindModuleGroupFolder(const CString& name)
{
    for (const CModuleGroup& group : ScanModuleLibrary())
        for (const CModuleSubGroup& sub : group.subGroups)
            if (sub.name == name)
                return sub.folder;
    return CString();
}

CString BuildModuleFileName(const CString& moduleName, const CString& group)
{
    // The three fixed names below override whatever sub-group the scan finds; another unknown name
    // falls back to the modules folder itself.
    CString folder = FindModuleGroupFolder(group);
    if (folder.IsEmpty())
        folder = GetModulesFolder();
    if (group == "Deleted Modules")
        folder = GetUserModulesFolder() + kPathSeparator + "Deleted Modules";
    else if (group == "User")
        folder = GetUserModulesFolder() + kPathSeparator + "User";
    else if (group == "System")
        folder = GetModulesFolder() + kPathSeparator + "System";
    CString name = moduleName.IsEmpty() ? CString("noname") : moduleName;
    MakeUniqueFilePath(folder, name, ".hom");
    return folder + kPathSeparator + name + ".hom";
}

void ParseOrderPrefix(CString& name, int& order)
{
    // For "(12) Delays" close is 3, so "12" becomes the order and "Delays" the name. "(1)" is too
    // short and stays a name.
    order = kNoModuleOrder;
    int close = name.Find(')');
    if (name.GetLength() <= 3 || name[0] != '(' || close <= 1)
        return;
    // Digits up to the first other character; none read as 0.
    long number = std::strtol(name.Mid(1, close - 1), nullptr, 10);
    // strtol stops at the limits of long, which can be wider than int.
    order = static_cast<int>(std::clamp<long>(number, INT_MIN, INT_MAX));
    name = name.Mid(close + 1).Trim();
}
