#pragma once

// Tags: short texts that group toolbox entries for filtering, compared
// exactly (case-sensitive). A module keeps its tags in its library entry and
// module file, a component type in its primitive symbol.
//
// Besides, the toolbox keeps one tag file per tag in the folder "Tags" of
// the per-user product folder, listing the module files and component types
// that carry the tag; RebuildTagFiles writes the whole set again. A tag
// file is an archive (little-endian): the file version (i16, 160), the
// header entry (byte 2, then the string "tag:" and the tag), one entry per
// library module that carries the tag in library order (byte 2, then the
// module file's path), one per component type id that carries it in id
// order (byte 1, then the id as i16), and the end byte 0.
//
// Tags come from module files, so a tag is never trusted as a file name:
// the file name is made safe (no folder separators, no device names) and a
// file is written whole or not at all (a temporary file renamed over it).
//
// Threads: the GUI thread.

#include "platform/CString.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class CGOToolboxItem;

// Tags that toolbox entries draw struck through; the record is made on
// first use and lives until the process ends.
struct CMarkedTags {
    std::vector<CString> m_list;
    std::set<CString> m_set;
};
CMarkedTags& MarkedTags();

// The tag file's bytes for the library's entries and the symbol table.
std::string TagFileBytes(const CString& tag, const std::vector<std::unique_ptr<CGOToolboxItem>>& items);

// Writes a file for every distinct non-empty tag of the library's module
// entries and of the component types' symbols, and deletes the tag files
// of tags that no longer exist. A file that cannot be written is skipped
// (an old file of that tag stays as it was); the others are still written.
// The caller pauses the folder watcher around it.
void RebuildTagFiles(const std::vector<std::unique_ptr<CGOToolboxItem>>& items);
