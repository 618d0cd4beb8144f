/*
 * Builds one small archive per tag from the toolbox items and the primitive symbol table, and
 * brings the tag folder into line with them. RebuildTagFiles gathers the tags in use, takes each
 * tag's existing file off a list of those on disk, writes the bytes that TagFileBytes returns, and
 * at the end deletes the files still on the list. Old files are not read; their names alone decide
 * what stays.
 */
#include "editor/library/ModuleTags.h"

#include "editor/library/Module.h"
#include "editor/toolbox/ToolboxItem.h"
#include "engine/FileUtils.h"
#include "engine/Folders.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/File.h"
#include "platform/MemFileBytes.h"
#include "platform/FileFind.h"

#include <cstdio>

namespace {

constexpr WORD kTagFileVersion = 160;
constexpr BYTE kEndEntry = 0;
constexpr BYTE kTypeEntry = 1;
constexpr BYTE kTextEntry = 2; // the header and the module entries

bool EndsWithNoCase(const CString& path, const CString& end)
{
    if (path.GetLength() < end.GetLength())
        return false;
    // MakeLower changes a string in place, so it works on local copies and the caller's strings
    // keep their case.
    CString tail = path.Right(end.GetLength()), lower = end;
    return tail.MakeLower() == lower.MakeLower();
}

// The tag files in the folder, by full path.
std::vector<CString> ExistingTagFiles(const CString& folder)
{
    std::vector<CString> files;
    CFileFind find;
    bool more = find.FindFile(folder + "/*.tag");
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDots() && !find.IsDirectory())
            files.push_back(find.GetFilePath());
    }
    return files;
}

} // namespace

CMarkedTags& MarkedTags()
{
    static CMarkedTags marked;
    return marked;
}

std::string TagFileBytes(const CString& tag, const std::vector<std::unique_ptr<CGOToolboxItem>>& items)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << kTagFileVersion << kTextEntry << CString("tag:" + tag);
        for (const auto& item : items)
            if (item->GetModuleEntry() && item->HasTag(tag))
                ar << kTextEntry << item->GetModuleEntry()->GetPath();
        // A slot can be empty, hence the null test below; the slot number itself is the id that is
        // written.
        for (int id = 0; id < kPrimitiveSymbolSlots; ++id) {
            const CPrimitiveSymbol* symbol = GetPrimitiveSymbol(static_cast<unsigned int>(id));
            if (symbol && symbol->HasTag(tag))
                ar << kTypeEntry << static_cast<short>(id);
        }
        ar << kEndEntry;
        // The archive buffers its output, so it must be closed before MemFileBytes reads the
        // memory file, or the last bytes would be absent.
        ar.Close();
    }
    return MemFileBytes(file);
}

void RebuildTagFiles(const std::vector<std::unique_ptr<CGOToolboxItem>>& items)
{
    std::set<CString> tags;
    std::vector<CString> itemTags;
    for (const auto& item : items) {
        if (!item->GetModuleEntry())
            continue;
        item->GetTags(itemTags);
        tags.insert(itemTags.begin(), itemTags.end());
    }
    for (int id = 0; id < kPrimitiveSymbolSlots; ++id)
        if (const CPrimitiveSymbol* symbol = GetPrimitiveSymbol(static_cast<unsigned int>(id)))
            tags.insert(symbol->GetTags().begin(), symbol->GetTags().end());
    // An empty tag would otherwise ask for a file called just ".tag".
    tags.erase(CString());

    const CString folder = GetProductAppDataFolder() + "/Tags";
    std::vector<CString> stale = ExistingTagFiles(folder);
    for (const CString& tag : tags) {
        // The safe name holds no separator, so the file stays in the folder.
        const CString name = MakeSafeFileName(tag + ".tag");
        const CString relative = "/Tags/" + name;
        // A file whose name differs only in case is this tag's file: it is
        // written again under its own name rather than beside a twin.
        CString path = folder + "/" + name;
        bool exact = false;
        CString sameButCase;
        // The ending compared includes "/Tags/", so the tag "bass" claims "bass.tag" but not
        // "subbass.tag". Since erase returns the next position, the iterator is advanced by hand
        // only for entries that stay.
        for (auto it = stale.begin(); it != stale.end();) {
            if (!EndsWithNoCase(*it, relative)) {
                ++it;
                continue;
            }
            exact = exact || *it == path;
            if (sameButCase.IsEmpty())
                sameButCase = *it;
            it = stale.erase(it);
        }
        if (!exact && !sameButCase.IsEmpty())
            path = sameButCase;
        CreateFolderPath(folder);
        const std::string bytes = TagFileBytes(tag, items);
        // This tag's file has already left the stale list, so when the write fails the loop below
        // does not delete the old one.
        WriteFileReplacing(Cp1252ToUtf8(path), bytes.data(), bytes.size());
    }
    for (const CString& path : stale)
        std::remove(Cp1252ToUtf8(path).c_str()); // a file that cannot go stays
}
