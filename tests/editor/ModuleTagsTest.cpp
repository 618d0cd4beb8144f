// Tags of toolbox entries and the tag files: their bytes (read with xxd)
// against the layout worked out by hand, stale files, tags that would make
// unsafe file names, a file whose name differs only in case, and a file
// that cannot be written.

#include "ModuleHeaderBytes.h"

#include "../support/CommandOutput.h"
#include "../support/FileBytes.h"
#include "../support/ScopedXdgFolders.h"

#include "editor/library/Module.h"
#include "editor/library/ModuleTags.h"
#include "editor/toolbox/ToolboxItem.h"
#include "model/Inst.h"
#include "model/symbols/PrimitiveSymbol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace qmtest {
namespace {

// The bytes of a file as xxd shows them, in one line of hex digits.
std::string Hex(const fs::path& path)
{
    std::string hex = CommandOutput("xxd -p -c 100000 '" + path.string() + "'");
    while (!hex.empty() && hex.back() == '\n')
        hex.pop_back();
    return hex;
}

// An archive string of a short text, as hex: its length byte, then its bytes.
std::string HexString(const std::string& text)
{
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char ch : std::string(1, static_cast<char>(text.size())) + text) {
        hex += digits[ch >> 4];
        hex += digits[ch & 15];
    }
    return hex;
}

// The first type id whose symbol exists: its tags are the test's for the
// test's length.
class SymbolTags {
public:
    SymbolTags()
    {
        for (unsigned int id = 1; id < kPrimitiveSymbolSlots && !symbol; ++id)
            if ((symbol = GetPrimitiveSymbol(id)))
                this->id = static_cast<int>(id);
        if (symbol)
            kept = symbol->GetTags();
    }
    ~SymbolTags()
    {
        if (symbol)
            symbol->SetTags(kept);
    }
    CPrimitiveSymbol* symbol = nullptr;
    int id = 0;
    std::vector<CString> kept;
};

class ModuleTagsTest : public ::testing::Test {
protected:
    ModuleTagsTest() : tagsFolder(fs::path(GetProductAppDataFolder().GetString()) / "Tags") {}

    // A library entry read from a module file's header, with these tags.
    void AddModule(const std::string& name, std::vector<const char*> tags)
    {
        const std::string path = folders.Path(name + ".hom");
        const std::vector<BYTE> bytes = HeaderBytes({.name = "M", .tags = tags});
        WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
        auto module = std::make_unique<CModule>();
        WORD version = 0;
        ASSERT_TRUE(module->LoadFromFile(path.c_str(), true, version));
        items.push_back(std::make_unique<CGOToolboxItem>(nullptr, std::move(module)));
    }

    // The tag files, by name.
    std::set<std::string> TagFiles() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(tagsFolder))
            names.insert(entry.path().filename().string());
        return names;
    }

    ScopedXdgFolders folders;
    fs::path tagsFolder;
    SymbolTags symbol;
    std::vector<std::unique_ptr<CGOToolboxItem>> items;
};

} // namespace

TEST_F(ModuleTagsTest, TagFilesListTheModulesThenTheTypesThatCarryTheTag)
{
    ASSERT_NE(symbol.symbol, nullptr);
    symbol.symbol->SetTags({"A", "B"});
    AddModule("one", {"A"});
    AddModule("none", {});
    AddModule("two", {"", "A"});
    fs::create_directories(tagsFolder / "D.tag"); // a folder, not a tag file
    WriteWholeFile((tagsFolder / "C.tag").string(), "old");
    WriteWholeFile((tagsFolder / "notes.txt").string(), "kept");

    RebuildTagFiles(items);

    // Version a000; header entry 02 with "tag:A"; module entries 02 and
    // each path; the type entry 01 with the id as i16; the end 00.
    char id[5];
    std::snprintf(id, sizeof id, "%02x%02x", symbol.id & 0xFF, symbol.id >> 8);
    EXPECT_EQ(Hex(tagsFolder / "A.tag"), "a000" "02" + HexString("tag:A") + "02" + HexString(folders.Path("one.hom")) +
                                             "02" + HexString(folders.Path("two.hom")) + "01" + id + "00");
    EXPECT_EQ(Hex(tagsFolder / "B.tag"), "a000" "02" + HexString("tag:B") + "01" + id + "00");
    // C is no tag any more; the empty tag gets no file.
    EXPECT_EQ(TagFiles(), (std::set<std::string>{"A.tag", "B.tag", "D.tag", "notes.txt"}));
    EXPECT_TRUE(MarkedTags().m_set.empty());
    EXPECT_EQ(&MarkedTags(), &MarkedTags());
}

TEST_F(ModuleTagsTest, TagsThatWouldMakeUnsafeFileNamesStayInTheTagsFolder)
{
    AddModule("m", {"../../x", "a/b", "con", "..\\y", ".."});
    RebuildTagFiles(items);
    EXPECT_EQ(TagFiles(), (std::set<std::string>{".._.._x.tag", "a_b.tag", "fn_con.tag", ".._y.tag", "...tag"}));
    // The file keeps the tag as it is.
    EXPECT_EQ(Hex(tagsFolder / ".._.._x.tag").substr(0, 6 + 2 * 12), "a00002" + HexString("tag:../../x"));
    // Nothing anywhere else but the module file and the tag files.
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folders.Root()))
        if (entry.is_regular_file() && entry.path().parent_path() != tagsFolder)
            files.insert(entry.path().string());
    EXPECT_EQ(files, (std::set<std::string>{folders.Path("m.hom")}));
}

TEST_F(ModuleTagsTest, AFileWhoseNameDiffersOnlyInCaseIsWrittenAgain)
{
    AddModule("m", {"Audio", "audio2"});
    fs::create_directories(tagsFolder);
    WriteWholeFile((tagsFolder / "aUDIO.tag").string(), "old");
    WriteWholeFile((tagsFolder / "AUDIO2.tag").string(), "old");
    RebuildTagFiles(items);
    EXPECT_EQ(TagFiles(), (std::set<std::string>{"aUDIO.tag", "AUDIO2.tag"}));
    EXPECT_EQ(Hex(tagsFolder / "aUDIO.tag").substr(0, 6 + 2 * 10), "a00002" + HexString("tag:Audio"));
}

TEST_F(ModuleTagsTest, AFileThatCannotBeWrittenIsSkippedWholeAndTheOthersAreWritten)
{
    // A folder where B's file would go: B's write fails, leaving no
    // temporary file; A and C are written.
    AddModule("m", {"A", "B", "C"});
    fs::create_directories(tagsFolder / "B.tag" / "inside");
    RebuildTagFiles(items);
    EXPECT_EQ(TagFiles(), (std::set<std::string>{"A.tag", "B.tag", "C.tag"}));
    EXPECT_TRUE(fs::is_directory(tagsFolder / "B.tag"));
    EXPECT_EQ(Hex(tagsFolder / "C.tag").substr(0, 6 + 2 * 6), "a00002" + HexString("tag:C"));
}

TEST_F(ModuleTagsTest, EntriesReadTagsFromTheirModuleOrSymbol)
{
    ASSERT_NE(symbol.symbol, nullptr);
    symbol.symbol->SetTags({"Filter"});
    AddModule("m", {"Audio", "Mix"});
    CGOToolboxItem primitive(nullptr, std::make_unique<CInst>(static_cast<short>(symbol.id), nullptr, nullptr, 0, 0));
    CGOToolboxItem empty(nullptr, std::unique_ptr<CModule>());

    std::vector<CString> tags;
    items[0]->GetTags(tags);
    EXPECT_EQ(tags, (std::vector<CString>{"Audio", "Mix"}));
    EXPECT_TRUE(items[0]->HasTag("Mix"));
    EXPECT_FALSE(items[0]->HasTag("mix"));
    primitive.GetTags(tags);
    EXPECT_EQ(tags, (std::vector<CString>{"Filter"}));

    // Setting a type's tags replaces its symbol's list.
    primitive.SetTags({"Eq"});
    EXPECT_EQ(symbol.symbol->GetTags(), (std::vector<CString>{"Eq"}));
    items[0]->SetTags({});
    EXPECT_FALSE(items[0]->HasTag("Audio"));
    empty.SetTags({"X"});
    empty.GetTags(tags);
    EXPECT_TRUE(tags.empty());
}

} // namespace qmtest
