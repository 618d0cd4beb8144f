/*
 * Splits Windows and Unix style paths into drive, folder, title and extension with CParsePath, and
 * checks rebuilt paths, relative paths joined to a base, and command-line arguments. The splits
 * are compared with those of Python's ntpath module, which a helper runs as a separate process, so
 * the tests need /usr/bin/python3. The other tests compare with fixed tables. Folder texts are
 * expected with forward slashes whichever separator the input used.
 */
#include "../../../support/ScopedXdgFolders.h"
#include "components/data/paths/ParsePath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gives two digits per byte, so a space becomes "20". Spaces, quotes and backslashes in a path
// thus pass through the shell unchanged. The unsigned loop variable keeps bytes above 127 from
// giving a negative index.
std::string Hex(const std::string& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Python's Windows path rules for each path: drive, the directory with its
// final separator (in our separator), the title and the extension, one
// tab-separated line per path.
std::vector<std::string> NtpathSplits(const std::vector<std::string>& paths)
{
    ScopedXdgFolders folders;
    const std::string script = folders.Path("split.py"), out = folders.Path("split.out");
    std::ofstream program(script);
    // The folder is whatever is left of the path once the drive and the base name are removed. For
    // C:\Music\song.wav the line holds "C:", "/Music/", "song" and "wav"; the dot of the extension
    // is dropped.
    program << "import ntpath, sys\n"
               "for h in sys.argv[1:]:\n"
               "    p = bytes.fromhex(h).decode('latin-1')\n"
               "    drive, rest = ntpath.splitdrive(p)\n"
               "    base = ntpath.basename(rest)\n"
               "    folder = rest[:len(rest) - len(base)].replace('\\\\', '/')\n"
               "    title, ext = ntpath.splitext(base)\n"
               "    print('\\t'.join([drive, folder, title, ext.replace('.', '')]))\n";
    // Closing writes the buffered script to disk, which must happen before Python opens it.
    program.close();
    std::string command = "/usr/bin/python3 " + script;
    for (const std::string& path : paths)
        command += " " + Hex(path);
    // An ASSERT cannot be used in a function that returns a value. If the run fails, the caller's
    // check of the line count stops the test.
    EXPECT_EQ(std::system((command + " >" + out).c_str()), 0);
    std::ifstream lines(out);
    std::vector<std::string> splits;
    for (std::string line; std::getline(lines, line);)
        splits.push_back(line);
    return splits;
}

TEST(ParsePath, SplitsAgreeWithPythonsWindowsPathRules)
{
    // Edge cases include ".config", which is all title and has no extension, "a.b.c", which splits
    // at the last dot, and "name.", whose extension is empty.
    const std::vector<std::string> paths = {
        "C:\\Music\\song.wav",
        "samples/kick.wav",
        "a.b.c",
        "C:\\a\\b\\c.txt",
        "a\\b\\c.txt",
        "C:relative\\x.y",
        "/home/user/Sounds/loop.aiff",
        "\\rooted\\file",
        "mixed/with\\both/seps.tar.gz",
        "trailing\\",
        "C:",
        "C:\\",
        ".config",
        "folder/.hidden",
        "name.",
        "..",
        "no_extension",
        "a very long name with spaces.txt",
        std::string(400, 'x') + "/" + std::string(300, 'y') + ".z",
    };
    const std::vector<std::string> expected = NtpathSplits(paths);
    ASSERT_EQ(expected.size(), paths.size());
    for (size_t k = 0; k < paths.size(); ++k) {
        CParsePath path(paths[k].c_str());
        // The fields must stand in the same order and with the same tabs as in the Python script.
        const std::string ours = std::string(path.GetDrive().GetString()) + "\t" + path.GetFolderText().GetString()
                                 + "\t" + path.GetTitle().GetString() + "\t" + path.GetExtension().GetString();
        EXPECT_EQ(ours, expected[k]) << paths[k];
    }
}

TEST(ParsePath, PartsAndRebuiltPaths)
{
    CParsePath song("C:\\Music\\song.wav");
    EXPECT_EQ(song.GetDrive(), "C:");
    EXPECT_EQ(song.GetFolderText(), "/Music/");
    EXPECT_EQ(song.GetTitle(), "song");
    EXPECT_EQ(song.GetExtension(), "wav");
    EXPECT_FALSE(song.IsRelative());
    EXPECT_EQ(song.GetPath(), "C:/Music/song.wav");
    // The second argument asks for backslashes in the rebuilt path.
    EXPECT_EQ(song.GetPath(false, true), "C:\\Music\\song.wav");

    // With true the whole text is a folder: "My.Folder" is not split at its dot, and the missing
    // final separator is added.
    CParsePath folder("C:\\Data\\My.Folder", true);
    EXPECT_EQ(folder.GetFolderText(), "/Data/My.Folder/");
    EXPECT_EQ(folder.GetTitle(), "");
    EXPECT_EQ(folder.GetExtension(), "");

    const struct {
        const char* path;
        std::vector<std::string> parts;
    } folderParts[] = {
        {"C:\\a\\b\\c.txt", {"a", "b"}},
        {"a\\b\\c.txt", {"a", "b"}},
        {"/home/user/x.wav", {"home", "user"}},
        {"\\\\server\\share\\x.wav", {"server", "share"}},
        {"x.wav", {}},
    };
    for (const auto& c : folderParts) {
        CParsePath path(c.path);
        std::vector<std::string> parts;
        // An index past the last part gives an empty text, which ends the loop; index -1 gives the
        // whole folder text.
        for (int k = 0; !path.GetFolderPart(k).IsEmpty(); ++k)
            parts.push_back(path.GetFolderPart(k).GetString());
        EXPECT_EQ(parts, c.parts) << c.path;
        EXPECT_EQ(path.GetFolderPart(-1), path.GetFolderText());
        EXPECT_EQ(path.GetFolderPart(99), "");
    }
}

TEST(ParsePath, MakeAbsolute)
{
    CParsePath kick("samples/kick.wav");
    EXPECT_TRUE(kick.IsRelative());
    EXPECT_EQ(kick.GetFolderText(), "samples/");
    // Dot parts of the base are resolved, so C:\Lib\..\X becomes C:/X, and ".." at the root stays
    // at the root. An empty base gives an empty result.
    const struct {
        const char* base;
        const char* absolute;
    } cases[] = {
        {"C:\\Lib", "C:/Lib/samples/kick.wav"},
        {"C:\\Lib\\..\\X", "C:/X/samples/kick.wav"},
        {"/home/user/lib/", "/home/user/lib/samples/kick.wav"},
        {"/home/./user/../lib", "/home/lib/samples/kick.wav"},
        {"/..", "/samples/kick.wav"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kick.MakeAbsolute(c.base), c.absolute) << c.base;
    // MakeAbsolute returns the joined path and leaves the object itself relative.
    EXPECT_EQ(kick.GetPath(), "samples/kick.wav");
    // A path that is already absolute gives an empty text, not the path itself.
    EXPECT_EQ(CParsePath("C:\\a.wav").MakeAbsolute("C:\\Lib"), "");
    EXPECT_EQ(CParsePath("/abs/a.wav").MakeAbsolute("/lib"), "");
}

TEST(ParsePath, Arguments)
{
    // The third argument says that arguments follow the path. The quotes keep the space in
    // "Program Files" from ending the path.
    CParsePath quoted("\"C:\\Program Files\\tool.exe\" /a 1 -b \"x y\" c", false, true);
    EXPECT_EQ(quoted.GetTitle(), "tool");
    EXPECT_EQ(quoted.GetFolderText(), "/Program Files/");
    EXPECT_EQ(quoted.GetArgument(-1, false), "/a 1 -b \"x y\" c");

    // Format puts a space in front and quotes a value that contains one. The bare c has an empty
    // name, so it is written without its switch character.
    const struct {
        int switchCharacter;
        const char* name;
        const char* value;
        const char* formatted;
    } expected[] = {
        {'/', "a", "1", " /a 1"},
        {'-', "b", "x y", " -b \"x y\""},
        {'-', "", "c", " c"},
    };
    quoted.ParseArguments();
    ASSERT_EQ(quoted.GetArguments().size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        const CParsePath::CArgument& argument = quoted.GetArguments()[k];
        EXPECT_EQ(argument.m_switch, expected[k].switchCharacter) << k;
        EXPECT_EQ(argument.m_name, expected[k].name) << k;
        EXPECT_EQ(argument.m_value, expected[k].value) << k;
        EXPECT_EQ(argument.Format(), expected[k].formatted) << k;
        EXPECT_EQ(quoted.GetArgument(static_cast<int>(k), true), expected[k].name);
    }
    EXPECT_EQ(quoted.GetArgument(3, false), "");

    CParsePath twoSwitches("tool /a /b", false, true);
    EXPECT_EQ(twoSwitches.GetArgument(0, true), "a");
    EXPECT_EQ(twoSwitches.GetArgument(1, true), "b");
    // A switch directly followed by another switch, or by the end, has a name but no value.
    EXPECT_EQ(twoSwitches.GetArgument(1, false), "");

    CParsePath dash("tool /out-file x", false, true);
    EXPECT_EQ(dash.GetArgument(0, true), "outfile");
    ASSERT_EQ(dash.GetArguments().size(), 1u);
    EXPECT_EQ(dash.GetArguments()[0].m_switch, '-');

    // Unclosed quotes end with what was complete; printf characters are text.
    const char* const hostile[] = {"tool /a \"open", "tool \"", "tool %s%n /%n", "tool \"\"\"\"\"", "tool   "};
    // Nothing is compared here: parsing and formatting only have to come to an end.
    for (const char* text : hostile) {
        CParsePath path(text, false, true);
        path.ParseArguments();
        for (const auto& argument : path.GetArguments())
            (void)argument.Format();
    }
    CParsePath percent("tool %s%n /%n", false, true);
    EXPECT_EQ(percent.GetArgument(0, false), "%s%n");
    EXPECT_EQ(percent.GetArgument(1, true), "%n");

    // The argument text is rebuilt from the arguments when it is empty.
    CParsePath megabyte((std::string("tool ") + std::string(1 << 20, '"')).c_str(), false, true);
    megabyte.ParseArguments();
    // The quotes pair up into empty texts, and none of these counts as an argument.
    EXPECT_TRUE(megabyte.GetArguments().empty());
}

} // namespace
