/*
 * Tests a registry that is kept in a text file, on two levels. Some tests work on RegistryStore
 * alone and check what Format writes and Parse accepts; the others call the Reg functions and look
 * at the result through handles, through the file's status or by loading the file again. Every
 * test runs on folders set up by ScopedXdgFolders, under which storeFile is expected. A key has to
 * be created, or already stand in the file, before it can be opened, and a test closes its handle
 * when done with it.
 */
#include "platform/Registry.h"
#include "platform/RegistryStore.h"

#include "tests/support/FileBytes.h"
#include "tests/support/ScopedXdgFolders.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;

class RegistryStoreTest : public ::testing::Test {
protected:
    // Must be declared before storeFile, whose initializer asks it for the path.
    ScopedXdgFolders folders;
    std::string storeFile = folders.Path("config/quillmere/registry.reg");

    // HKEY_CURRENT_USER\Software\Test, created when missing; null on failure.
    static HKEY CreateTestKey()
    {
        HKEY key = nullptr;
        LONG result =
            RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        return result == ERROR_SUCCESS ? key : nullptr;
    }
};

TEST_F(RegistryStoreTest, StoreLivesInTheConfigFolder)
{
    EXPECT_EQ(RegistryStore::FilePath(), storeFile);
}

TEST_F(RegistryStoreTest, FormatAndParseRoundTripEveryByte)
{
    RegistryStore store;
    RegistryKeyRecord& key = store.AddKey("HKEY_CURRENT_USER\\Software\\Odd \"%\" \x01 name");
    std::string allBytes;
    // Starts at 1, so the name holds every byte value but zero.
    for (int i = 1; i < 256; ++i)
        allBytes += static_cast<char>(i);
    // The closing zero of this text is not written to the file, as the line expected below shows,
    // yet it must be back in the data after Parse.
    key.SetValue({"text", REG_SZ, {'a', '%', '"', 0xE9, 0}});
    key.SetValue({"binary", REG_BINARY, {0, 1, 0xFF}});
    key.SetValue({"empty", REG_BINARY, {}});
    key.SetValue({"sz with zero inside", REG_SZ, {'a', 0, 'b', 0}});
    key.SetValue({allBytes, REG_EXPAND_SZ, {'x', 0}});
    // Copied now, so that the comparison doesn't depend on the reference staying valid when AddKey
    // adds another record.
    RegistryKeyRecord written = key;
    store.AddKey("HKEY_LOCAL_MACHINE\\Empty");

    std::string text = store.Format();
    // The file stays printable ASCII, one record per line.
    for (unsigned char ch : text)
        EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7F)) << int(ch);
    // Bytes that can't stand in the quoted text are written as % and two hexadecimal digits: %
    // itself is 25 and the quote is 22. The number in hex(3) is the value's type, REG_BINARY.
    EXPECT_NE(text.find("\"text\"=\"a%25%22%e9\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"binary\"=hex(3):00,01,ff\n"), std::string::npos) << text;

    RegistryStore back = RegistryStore::Parse(text);
    ASSERT_EQ(back.keys.size(), 2u);
    EXPECT_EQ(back.keys[0].path, written.path);
    ASSERT_EQ(back.keys[0].values.size(), written.values.size());
    for (std::size_t i = 0; i < written.values.size(); ++i) {
        EXPECT_EQ(back.keys[0].values[i].name, written.values[i].name);
        EXPECT_EQ(back.keys[0].values[i].type, written.values[i].type);
        EXPECT_EQ(back.keys[0].values[i].data, written.values[i].data);
    }
    EXPECT_TRUE(back.keys[1].values.empty());
}

TEST_F(RegistryStoreTest, DamagedLinesAreSkippedAndTheRestIsKept)
{
    // The orphan comes before any key. Of the value lines under K only two are whole; the first
    // ends in CRLF, which is accepted, and its 2a is 42. The lone bracket ends K as well, so the
    // value after it is not added there.
    RegistryStore store = RegistryStore::Parse("\"orphan\"=hex(3):01\n"
                                               "[HKEY_CURRENT_USER\\K]\r\n"
                                               "\"good\"=hex(4):2a,00,00,00\r\n"
                                               "\"bad hex\"=hex(3):0g\n"
                                               "\"odd digits\"=hex(3):012\n"
                                               "\"bad type\"=hex(x):01\n"
                                               "\"unclosed=\"x\"\n"
                                               "\"bad escape %zz\"=\"x\"\n"
                                               "\"unterminated\"=\"abc\n"
                                               "garbage line\n"
                                               "\"also good\"=\"yes\"\n"
                                               "[\n"
                                               "\"lost\"=\"after a damaged header\"\n");
    ASSERT_EQ(store.keys.size(), 1u);
    const auto& values = store.keys[0].values;
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].name, "good");
    EXPECT_EQ(values[0].data, (std::vector<BYTE>{42, 0, 0, 0}));
    // A value after a damaged key header has no key and is dropped.
    EXPECT_EQ(values[1].name, "also good");
}

TEST_F(RegistryStoreTest, KeysMustBeCreatedBeforeTheyOpen)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Test", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Test", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // Opening is case-insensitive, and the parent key exists too.
    for (const char* path : {"software\\TEST", "Software", "\\Software\\\\Test\\"}) {
        // The last path also shows that leading, doubled and trailing backslashes don't matter.
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_SUCCESS) << path;
        RegCloseKey(key);
    }
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryStoreTest, ValuesKeepTheirTypeAndBytes)
{
    HKEY key = CreateTestKey();
    ASSERT_NE(key, nullptr);
    const BYTE four[] = {1, 2, 3, 4};
    ASSERT_EQ(RegSetValueExA(key, "Four", 0, REG_BINARY, four, 4), ERROR_SUCCESS);
    // Names match without regard to case, so this takes the place of "Four" with a new type and
    // two bytes. The length is kept as given, though a REG_DWORD normally has four.
    ASSERT_EQ(RegSetValueExA(key, "four", 0, REG_DWORD, four, 2), ERROR_SUCCESS); // replaces
    RegCloseKey(key);

    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Test", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    DWORD size = 0;
    // Without a data buffer only the type and the size are reported.
    EXPECT_EQ(RegQueryValueExA(key, "FOUR", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 2u);
    BYTE data[4] = {};
    // size is the buffer's capacity going in and the value's length coming out. One byte is too
    // little for two, so the call fails but reports 2.
    size = 1;
    EXPECT_EQ(RegQueryValueExA(key, "Four", nullptr, nullptr, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 2u);
    size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "Four", nullptr, nullptr, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[1], 2);
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A key opened for reading refuses writes.
    EXPECT_EQ(RegSetValueExA(key, "Four", 0, REG_BINARY, four, 4), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
}

TEST_F(RegistryStoreTest, EveryChangeReplacesTheWholeFile)
{
    HKEY key = CreateTestKey();
    ASSERT_NE(key, nullptr);
    const BYTE one[] = {1, 0, 0, 0};
    ASSERT_EQ(RegSetValueExA(key, "A", 0, REG_BINARY, one, 4), ERROR_SUCCESS);
    // The inode number tells a replaced file from one written in place. A rename over the old file
    // needs both to exist at once, so the two can't share a number.
    struct stat before {};
    ASSERT_EQ(stat(storeFile.c_str(), &before), 0);
    ASSERT_EQ(RegSetValueExA(key, "B", 0, REG_BINARY, one, 4), ERROR_SUCCESS);
    struct stat after {};
    ASSERT_EQ(stat(storeFile.c_str(), &after), 0);
    // A rename puts a new file in place; no temporary file stays behind.
    EXPECT_NE(before.st_ino, after.st_ino);
    for (const auto& entry : std::filesystem::directory_iterator(folders.Path("config/quillmere")))
        EXPECT_TRUE(entry.path().filename() == "registry.reg" || entry.path().filename() == "registry.reg.lock")
            << entry.path();
    RegCloseKey(key);
}

TEST_F(RegistryStoreTest, ChangesOfTwoProcessesAreAllKept)
{
    HKEY key = CreateTestKey();
    ASSERT_NE(key, nullptr);
    constexpr int kValuesEach = 20;
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        // Both children write through the handle they inherit, under names of their own, v0_0 to
        // v0_19 and v1_0 to v1_19. A process that wrote back an outdated copy of the file would
        // drop values of the other, and the count at the end would fall below 40.
        children[child] = fork();
        ASSERT_GE(children[child], 0);
        if (children[child] == 0) {
            for (int i = 0; i < kValuesEach; ++i) {
                std::string name = "v" + std::to_string(child) + "_" + std::to_string(i);
                BYTE byte = static_cast<BYTE>(i);
                if (RegSetValueExA(key, name.c_str(), 0, REG_BINARY, &byte, 1) != ERROR_SUCCESS)
                    _exit(1);
            }
            // _exit skips destructors and exit handlers, so the child leaves the test's folders to
            // the parent and doesn't go on with the test run.
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = -1;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RegistryStore store = RegistryStore::LoadFile(storeFile);
    RegistryKeyRecord* record = store.FindKey("HKEY_CURRENT_USER\\Software\\Test");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->values.size(), 2u * kValuesEach);
    RegCloseKey(key);
}

TEST_F(RegistryStoreTest, ADamagedFileStillOpensItsGoodKeys)
{
    // No key has been created here, so the folder has to be made first.
    std::filesystem::create_directories(folders.Path("config/quillmere"));
    // The s suffix keeps the zero byte inside the junk; a plain literal would end there.
    WriteWholeFile(storeFile, "[HKEY_CURRENT_USER\\Software\\Test]\n\"A\"=hex(3):05\n"s + "\xff\xfe\0junk\n"s);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Test", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    BYTE data[4] = {};
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "A", nullptr, nullptr, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(data[0], 5);
    RegCloseKey(key);
}

TEST_F(RegistryStoreTest, UnknownHandlesAreRefused)
{
    // No call in this test has returned this value as a handle.
    HKEY bogus = reinterpret_cast<HKEY>(static_cast<UINT_PTR>(0x1234));
    HKEY key = nullptr;
    DWORD size = 0;
    EXPECT_EQ(RegOpenKeyExA(bogus, "x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(bogus, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueExA(bogus, "x", 0, REG_BINARY, nullptr, 0), ERROR_INVALID_HANDLE);
}

} // namespace
