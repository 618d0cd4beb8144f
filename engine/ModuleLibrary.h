#pragma once

// The module library: the folder tree of saved modules below the modules
// folder, one group per folder and one sub-group per folder inside it. A
// folder name may start with an order prefix, "(2) Filters".

#include "platform/CString.h"

#include <vector>

constexpr int kNoModuleOrder = 9999;

struct CModuleSubGroup {
    CString folder;
    CString name;
    int order = kNoModuleOrder;
};

struct CModuleGroup {
    CString folder;
    CString name;
    int order = kNoModuleOrder;
    std::vector<CModuleSubGroup> subGroups;
};

// The groups of the built-in modules folder, sorted by order and then name.
std::vector<CModuleGroup> ScanModuleLibrary();
// The same for any folder; "Deleted Modules" is never a group.
std::vector<CModuleGroup> ScanModuleLibraryFolder(const CString& modulesFolder);

// The folder of the first sub-group with that display name; empty if none.
CString FindModuleGroupFolder(const CString& name);

// The unique path under which a module of that name is saved in the group.
CString BuildModuleFileName(const CString& moduleName, const CString& group);

// Splits "(12) Delays" into the order 12 and the name "Delays"; a name
// without a prefix keeps its text and gets kNoModuleOrder.
void ParseOrderPrefix(CString& name, int& order);
