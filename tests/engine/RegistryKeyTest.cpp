/*
 * Checks a registry key wrapper against the registry API under HKEY_CURRENT_USER. The fixture
 * opens a writable test key before each test, and the tests then open other keys, switch roots and
 * write and read values through that same object. Where the wrapper would not produce the type or
 * bytes a test needs, StoreRaw puts them in place with direct API calls and the wrapper only reads
 * them.
 */
#include "engine/RegistryKey.h"

#include "tests/support/ScopedXdgFolders.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kKey = "Software\\Ostrelworks\\Test";

class RegistryKeyTest : public ::testing::Test {
protected:
    // A failed assertion here makes GoogleTest skip the test body, so no test runs on a key that
    // did not open.
    void SetUp() override { ASSERT_TRUE(key.Open(kKey, true, false)); }

    // Stores raw bytes under a value, whatever CRegistryKey would write.
    void StoreRaw(LPCSTR name, DWORD type, const std::string& bytes)
    {
        // A second handle of its own leaves the state of key untouched. The stored size is
        // bytes.size(), so a terminating zero is stored only if the string contains one.
        HKEY raw = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &raw), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(raw, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        RegCloseKey(raw);
    }

    // Declared before key, so the folders are set up first and outlive it.
    ScopedXdgFolders folders;
    CRegistryKey key;
};

TEST_F(RegistryKeyTest, OpenRemembersTheSubKeyOnlyOnSuccess)
{
    EXPECT_EQ(key.GetSubKey(), CString(kKey));
    EXPECT_FALSE(key.Open("Software\\Missing", false, true));
    EXPECT_EQ(key.GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.GetSubKey(), CString(kKey));
    EXPECT_TRUE(key.Open("", false, false));
    EXPECT_TRUE(key.GetSubKey().IsEmpty());
}

TEST_F(RegistryKeyTest, SetRootTakesTheFourRootsOnly)
{
    EXPECT_FALSE(key.SetRoot(HKEY_CURRENT_CONFIG));
    EXPECT_EQ(key.GetRoot(), HKEY_CURRENT_USER);
    EXPECT_FALSE(key.SetRoot(HKEY_PERFORMANCE_DATA));
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_USER}) {
        EXPECT_TRUE(key.SetRoot(root));
        EXPECT_EQ(key.GetRoot(), root);
    }
}

TEST_F(RegistryKeyTest, NumbersRoundTripAndMissingValuesGiveTheDefault)
{
    EXPECT_TRUE(key.WriteInt("Int", -7));
    EXPECT_TRUE(key.WriteDouble("Double", 4.75));
    EXPECT_EQ(key.ReadInt("Int", 0), -7);
    EXPECT_EQ(key.ReadBinary32("Int", 0), -7);
    EXPECT_EQ(key.ReadDouble("Double", 0), 4.75);
    // The int is stored as binary data, not as REG_DWORD, which is why ReadBinary32 can read it
    // too.
    EXPECT_EQ(key.QueryType("Int"), REG_BINARY);
    EXPECT_EQ(key.ReadInt("Missing", 99), 99);
    EXPECT_EQ(key.QueryType("Missing"), 0u);
    EXPECT_EQ(key.GetLastError(), ERROR_FILE_NOT_FOUND);
    // An 8-byte value is too large for an int.
    EXPECT_EQ(key.ReadInt("Double", 5), 5);
    // Without the key every read gives its default and every write fails.
    CRegistryKey elsewhere;
    ASSERT_TRUE(elsewhere.SetRoot(HKEY_USERS));
    ASSERT_FALSE(elsewhere.Open("Nothing", false, false));
    EXPECT_EQ(elsewhere.ReadDouble("Double", 1.5), 1.5);
}

TEST_F(RegistryKeyTest, StringsOfAtMost254CharactersAreWritten)
{
    struct Case {
        int length;
        bool written;
    };
    for (Case c : {Case{0, true}, Case{254, true}, Case{255, false}, Case{300, false}}) {
        CString text(c.length ? 'x' : 'y', c.length ? c.length : 0);
        LPCSTR name = "Text";
        // The earlier value shows what a refused write does: at length 255 WriteString returns
        // false and the read still gives "before".
        key.WriteString(name, "before");
        EXPECT_EQ(key.WriteString(name, text), c.written) << c.length;
        EXPECT_EQ(key.ReadString(name, "default"), c.written ? text : CString("before")) << c.length;
    }
}

TEST_F(RegistryKeyTest, ReadStringTakesTextTypesOfAtMost255Bytes)
{
    struct Case {
        const char* name;
        DWORD type;
        std::string bytes;
        const char* expected;
    };
    // Explicit lengths keep the closing zero: "abc" and its zero make 4 bytes. The limit counts
    // that zero, so 254 letters fit in 255 bytes while 255 letters need 256 and give the default.
    const Case cases[] = {
        {"binary", REG_BINARY, std::string("abc\0", 4), "default"},
        {"expandable", REG_EXPAND_SZ, std::string("%HOME%/x\0", 9), "%HOME%/x"},
        {"unterminated", REG_SZ, "abc", "abc"},
        {"255 bytes", REG_SZ, std::string(254, 'a') + '\0', nullptr},
        {"256 bytes", REG_SZ, std::string(255, 'a') + '\0', "default"},
    };
    for (const Case& c : cases) {
        StoreRaw(c.name, c.type, c.bytes);
        // A null expected text stands for the 254 letters of the longest accepted value.
        CString expected = c.expected ? CString(c.expected) : CString('a', 254);
        EXPECT_EQ(key.ReadString(c.name, "default"), expected) << c.name;
    }
}

} // namespace
