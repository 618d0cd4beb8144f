/*
 * Checks the engine's folder lookups and path helpers against a scoped set of XDG folders. The
 * lookups depend on environment variables and on the process's run mode, so the fixture supplies
 * its own folders for each test and puts the mode back to 0 afterwards. The path tests are mostly
 * tables of inputs and expected results; the last one lets real files on disk decide the name.
 */
#include "engine/Folders.h"
#include "model/RunMode.h"

#include "tests/support/ScopedXdgFolders.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

class FoldersTest : public ::testing::Test {
protected:
    // The run mode outlives a test, and a leftover 2 would make GetExeFolder empty for the tests
    // that follow.
    void TearDown() override { SetRunMode(0); }
    ScopedXdgFolders folders;
};

TEST_F(FoldersTest, KnownFoldersFollowTheXdgVariables)
{
    EXPECT_EQ(GetShellFolder(CSIDL_APPDATA), CString(folders.Path("data").c_str()));
    EXPECT_EQ(GetDocumentsFolder(), CString(folders.Path("documents").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folders.Path("documents")));
    // Relative values are ignored in favour of the home folder.
    folders.Set("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(GetAppDataFolder(), CString(folders.Path("home/.local/share").c_str()));
    EXPECT_TRUE(GetShellFolder(0x7777).IsEmpty());
}

TEST_F(FoldersTest, ProductAppDataFolderIsCreatedAndKept)
{
    CString first = GetProductAppDataFolder();
    EXPECT_EQ(first, CString(folders.Path("data/Quillmere").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folders.Path("data/Quillmere")));
    // The first call settled the path, so moving the variable now changes neither it nor the
    // modules folder below it.
    folders.Set("XDG_DATA_HOME", folders.Path("elsewhere"));
    EXPECT_EQ(GetProductAppDataFolder(), first);
    EXPECT_EQ(GetUserModulesFolder(), first + "/Modules");
}

TEST_F(FoldersTest, ExeFolderAndItsFoldersAreEmptyOutsideTheEditor)
{
    CString exeFolder = GetExeFolder();
    ASSERT_FALSE(exeFolder.IsEmpty());
    // Finds the folder by the test program's own file name, so renaming that program breaks this
    // check.
    EXPECT_TRUE(std::filesystem::exists(std::string(exeFolder.GetString()) + "/qm_tests_engine"));
    EXPECT_EQ(GetModulesFolder(), exeFolder + "/Modules");
    EXPECT_EQ(GetDefaultIconPath(), exeFolder + "/icon.ico");
    // In mode 2 the exe folder is empty, so paths built on it begin at the slash: "" + "/Modules".
    SetRunMode(2);
    EXPECT_TRUE(GetExeFolder().IsEmpty());
    EXPECT_EQ(GetModulesFolder(), CString("/Modules"));
    EXPECT_EQ(GetVst2RuntimePath(false), CString("/quillmere.so"));

    SetModulePath("/plugins/synth.so");
    EXPECT_EQ(GetPluginFolder(), CString("/plugins"));
    EXPECT_EQ(GetProgramFilesFolder(true), CString("/plugins"));
}

TEST_F(FoldersTest, PathParts)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* fileName;
    };
    const Case cases[] = {
        {"/a/b/c.txt", "/a/b", "c.txt"}, {"/a/b/", "/a/b", ""}, {"c.txt", "", "c.txt"}, {"", "", ""}, {"/c", "", "c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPathFolder(c.path), CString(c.folder)) << c.path;
        EXPECT_EQ(GetPathFileName(c.path), CString(c.fileName)) << c.path;
    }
    CString path = "/a.b/c.tar.gz";
    EXPECT_EQ(CutFileExtension(path), CString(".gz"));
    EXPECT_EQ(path, CString("/a.b/c.tar"));
    CString bare = "name";
    EXPECT_TRUE(CutFileExtension(bare).IsEmpty());
    EXPECT_EQ(bare, CString("name"));
}

TEST_F(FoldersTest, MakeSafeFileName)
{
    struct Case {
        const char* name;
        const char* safe;
    };
    // A reserved name gets the prefix whatever its case, also with one extension or a bare dot;
    // "com10" and "con.txt.wav" do not count as reserved. Each forbidden character becomes one
    // underscore.
    const Case cases[] = {
        {"Con.txt", "fn_Con.txt"},
        {"a:b?.wav", "a_b_.wav"},
        {"com10", "com10"},
        {"LPT9", "fn_LPT9"},
        {"nul.", "fn_nul."},
        {"a/b\\c|d\te\nf\rg", "a_b_c_d_e_f_g"},
        {"x<\"y\">*", "x__y___"},
        {"", ""},
        {"con.txt.wav", "con.txt.wav"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeSafeFileName(c.name), CString(c.safe)) << c.name;
}

TEST_F(FoldersTest, MakeUniqueFilePathCountsPastExistingNames)
{
    std::string folder = folders.Path("modules");
    // A directory takes a name just as a file does, hence "Taken-1" below.
    std::filesystem::create_directories(folder + "/Taken.hom");
    for (const char* name : {"Mixer.hom", "Mixer-1.hom"})
        std::ofstream(folder + "/" + name) << "x";

    struct Case {
        const char* name;
        const char* unique;
    };
    // Forbidden characters are dropped here, not replaced: "Mi:x?er" becomes "Mixer", and as
    // "Mixer" and "Mixer-1" exist, the result is "Mixer-2".
    for (Case c :
         {Case{"Mixer", "Mixer-2"}, Case{"Mi:x?er", "Mixer-2"}, Case{"Taken", "Taken-1"}, Case{"Fresh", "Fresh"}}) {
        CString name = c.name;
        MakeUniqueFilePath(folder.c_str(), name, ".hom");
        EXPECT_EQ(name, CString(c.unique)) << c.name;
    }
}

} // namespace
