// The external-library component calling the test libraries of
// tests/fixtures: the count and arrays a call without pairs passes, the
// bytes of every kind of input cell, the outputs read back from the cells
// the function filled, memory mode after the file is gone, the saved data,
// the user documentation's example, and bad libraries and a crashing
// function.

#include "../data/adaptive/AdaptiveFixture.h"
#include "../../support/ExternalProbe.h"
#include "../../support/ScopedXdgFolders.h"
#include "../../support/Valgrind.h"
#include "MediaTestFiles.h"
#include "components/media/InstExternalDll.h"
#include "engine/SyncEventQueue.h"
#include "platform/DebugOutput.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace {

using namespace qmtest;

constexpr short kDll = CInstExternalDll::kTypeId;

std::string Fixture(const char* name)
{
    return ExternalFixture(name);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<BYTE> BytesAt(std::uint32_t cell, std::size_t count)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(static_cast<std::uintptr_t>(cell));
    return std::vector<BYTE>(bytes, bytes + count);
}

class ExternalDllTest : public AdaptiveFixture {
protected:
    CSource* Value(CInst* c, int input, int type)
    {
        CSource* source = Source(type);
        Link(source, 0, c, input);
        return source;
    }
    CInstExternalDll* Dll(const std::string& path, const std::string& function)
    {
        auto* dll = Add<CInstExternalDll>(kDll);
        Value(dll, 0, ctString)->s = path.c_str();
        Value(dll, 1, ctString)->s = function.c_str();
        dll->L2R_TriggerId(Id(), 0);
        dll->L2R_TriggerId(Id(), 1);
        return dll;
    }
    // A pair of the type whose input is linked to a new source.
    CSource* Pair(CInstExternalDll* dll, int type, const char* name = "p")
    {
        dll->AddPair(type, name);
        return Value(dll, dll->GetInputCount() - 1, type);
    }
    void Deliver(CInstExternalDll* dll)
    {
        for (int i = CInstExternalDll::kFixedPins; i < dll->GetInputCount(); ++i)
            dll->L2R_TriggerId(Id(), static_cast<short>(i));
    }
    void Call(CInstExternalDll* dll) { dll->L2R_TriggerId(Id(), 4); }

    // One pair of each type the cells carry, with a value each.
    void AddEveryType(CInstExternalDll* dll)
    {
        Pair(dll, ctInt)->i = -7;
        Pair(dll, ctBoolean)->b = true;
        Pair(dll, ctFloat)->f = 1.5f;
        Pair(dll, ctString)->s = "abc";
        Pair(dll, ctString)->s = "";
        Pair(dll, ctFloatArray)->floats = FloatArray{1.0f, -2.0f};
        Pair(dll, ctFloatArray)->floats = FloatArray{};
        Pair(dll, ctIntArray)->ints = IntArray{3, -1};
        Pair(dll, ctStringArray)->strings = StringArray{"x", ""};
        Deliver(dll);
    }

    ScopedXdgFolders folders;
    CExternalProbe probe;
    ProbeRecord* record = probe.Record();
};

TEST_F(ExternalDllTest, WithoutPairsTheFunctionGetsNoCountAndNullArrays)
{
    CInstExternalDll* dll = Dll(Fixture("external_probe"), "record");
    EXPECT_TRUE(dll->R2L_GetBoolean(Id(), 0));
    EXPECT_TRUE(dll->R2L_GetBoolean(Id(), 1));
    Call(dll);
    ASSERT_EQ(record->calls, 1);
    EXPECT_STREQ(record->log, "n = 0, inputs null, outputs null");
}

TEST_F(ExternalDllTest, InputCellsHoldTheDocumentedBytes)
{
    CInstExternalDll* dll = Dll(Fixture("external_probe"), "record");
    AddEveryType(dll);
    Call(dll);
    ASSERT_EQ(record->count, 9);
    const std::uint32_t* cells = record->inputs;
    EXPECT_EQ(cells[0], 0xFFFFFFF9u); // -7
    EXPECT_EQ(cells[1], 1u);          // true: the lowest byte only
    EXPECT_EQ(cells[2], 0x3FC00000u); // 1.5f
    EXPECT_EQ(BytesAt(cells[3], 4), (std::vector<BYTE>{'a', 'b', 'c', 0}));
    EXPECT_EQ(cells[4], 0u); // an empty text is null
    EXPECT_EQ(BytesAt(cells[5], 12), (std::vector<BYTE>{2, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0}));
    EXPECT_EQ(cells[6], 0u); // an empty array is null
    EXPECT_EQ(BytesAt(cells[7], 12), (std::vector<BYTE>{2, 0, 0, 0, 3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    const auto* texts = reinterpret_cast<const std::uint32_t*>(static_cast<std::uintptr_t>(cells[8]));
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(texts[0], 2u);
    EXPECT_EQ(BytesAt(texts[1], 2), (std::vector<BYTE>{'x', 0}));
    EXPECT_EQ(texts[2], 0u); // an empty element is null

    // A changed type frees the cell: the next call sees null until a new value.
    dll->SetInputType(CInstExternalDll::kFixedPins + 3, ctInt);
    Call(dll);
    EXPECT_EQ(record->inputs[3], 0u);
}

TEST_F(ExternalDllTest, OutputsReadTheCellsTheFunctionFilled)
{
    CInstExternalDll* dll = Dll(Fixture("external_probe"), "echo");
    AddEveryType(dll);
    CSink* sink = Sink(dll, CInstExternalDll::kFixedPins);
    Call(dll);
    EXPECT_EQ(sink->triggers.size(), 1u);
    const short p = CInstExternalDll::kFixedPins;
    EXPECT_EQ(dll->R2L_GetInt(Id(), p), -7);
    EXPECT_TRUE(dll->R2L_GetBoolean(Id(), p + 1));
    EXPECT_EQ(dll->R2L_GetFloat(Id(), p + 2), 1.5f);
    EXPECT_EQ(dll->R2L_GetString(Id(), p + 3), "abc");
    EXPECT_EQ(dll->R2L_GetString(Id(), p + 4), "");
    ASSERT_NE(dll->R2L_GetFloatArray(Id(), p + 5), nullptr);
    EXPECT_EQ(*dll->R2L_GetFloatArray(Id(), p + 5), (FloatArray{1.0f, -2.0f}));
    EXPECT_EQ(dll->R2L_GetFloatArray(Id(), p + 6), nullptr);
    EXPECT_EQ(*dll->R2L_GetIntArray(Id(), p + 7), (IntArray{3, -1}));
    EXPECT_EQ(*dll->R2L_GetStringArray(Id(), p + 8), (StringArray{"x", ""}));
    // Getters answer only for their own type.
    EXPECT_EQ(dll->R2L_GetFloat(Id(), p), 0.0f);
    EXPECT_EQ(dll->R2L_GetIntArray(Id(), p + 5), nullptr);

    // After the unload trigger the outputs answer nothing until the next call.
    dll->L2R_TriggerId(Id(), 3);
    EXPECT_EQ(dll->R2L_GetInt(Id(), p), 0);
    EXPECT_EQ(dll->R2L_GetString(Id(), p + 3), "");
    EXPECT_EQ(dll->R2L_GetIntArray(Id(), p + 7), nullptr);
    EXPECT_FALSE(dll->R2L_GetBoolean(Id(), 0));
    Call(dll);
    EXPECT_EQ(dll->R2L_GetInt(Id(), p), -7);
    EXPECT_TRUE(dll->R2L_GetBoolean(Id(), 0));
}

TEST_F(ExternalDllTest, MemoryModeRunsAfterTheFileIsDeletedAndAfterALoad)
{
    const std::string copy = folders.Path("libprobe.so");
    std::filesystem::copy_file(Fixture("external_probe"), copy);
    const Bytes image = ReadFile(copy);
    CInstExternalDll* dll = Dll(copy, "echo");
    Value(dll, 2, ctBoolean)->b = true;
    dll->L2R_TriggerId(Id(), 2);
    std::filesystem::remove(copy);
    Pair(dll, ctInt, "n")->i = 12345;
    Deliver(dll);
    Call(dll);
    EXPECT_TRUE(dll->R2L_GetBoolean(Id(), 2));
    EXPECT_EQ(dll->R2L_GetInt(Id(), CInstExternalDll::kFixedPins), 12345);

    // Path, function, one pair (Int, "n"), memory mode, the image.
    const std::vector<BYTE> saved = SaveDataOf(*dll);
    std::vector<BYTE> head = {static_cast<BYTE>(copy.size())};
    head.insert(head.end(), copy.begin(), copy.end());
    head.insert(head.end(), {4, 'e', 'c', 'h', 'o', 1, 0, 0, 0, ctInt, 0, 1, 'n', 1});
    const DWORD size = static_cast<DWORD>(image.size());
    head.insert(head.end(), {BYTE(size), BYTE(size >> 8), BYTE(size >> 16), BYTE(size >> 24)});
    ASSERT_EQ(saved.size(), head.size() + image.size());
    EXPECT_EQ(std::vector<BYTE>(saved.begin(), saved.begin() + head.size()), head);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), saved.begin() + head.size()));

    auto* loaded = LoadInto<CInstExternalDll>(kDll, saved, 135);
    ASSERT_EQ(loaded->GetPairCount(), 1);
    EXPECT_EQ(loaded->GetInput(CInstExternalDll::kFixedPins)->GetType(), ctInt);
    EXPECT_EQ(loaded->GetInput(CInstExternalDll::kFixedPins)->GetLabel(), "n");
    EXPECT_TRUE(loaded->R2L_GetBoolean(Id(), 0));
    EXPECT_TRUE(loaded->R2L_GetBoolean(Id(), 1));
    Value(loaded, CInstExternalDll::kFixedPins, ctInt)->i = -2;
    Deliver(loaded);
    Call(loaded);
    EXPECT_EQ(loaded->R2L_GetInt(Id(), CInstExternalDll::kFixedPins), -2);

    // Unloaded, it saves an image size of 0 and loads with memory mode on and no module.
    loaded->L2R_TriggerId(Id(), 3);
    const std::vector<BYTE> empty = SaveDataOf(*loaded);
    ASSERT_EQ(empty.size(), head.size());
    EXPECT_EQ(std::vector<BYTE>(empty.end() - 4, empty.end()), (std::vector<BYTE>{0, 0, 0, 0}));
    auto* bare = LoadInto<CInstExternalDll>(kDll, empty, 135);
    EXPECT_TRUE(bare->R2L_GetBoolean(Id(), 2));
    EXPECT_FALSE(bare->R2L_GetBoolean(Id(), 0));
}

TEST_F(ExternalDllTest, FileModeSavedDataRoundTrip)
{
    CInstExternalDll* dll = Dll("/x.so", "f");
    dll->AddPair(ctFloatArray, "in\\nout");
    dll->AddPair(ctBoolean, "b");
    const std::vector<BYTE> saved = SaveDataOf(*dll);
    EXPECT_EQ(saved, (std::vector<BYTE>{5,   '/', 'x',  '.', 's', 'o', 1,   'f',       2, 0, 0,   0, ctFloatArray, 0, 7,
                                        'i', 'n', '\\', 'n', 'o', 'u', 't', ctBoolean, 0, 1, 'b', 0}));
    auto* loaded = LoadInto<CInstExternalDll>(kDll, saved, 135);
    EXPECT_EQ(SaveDataOf(*loaded), saved);
    EXPECT_EQ(loaded->GetOutput(CInstExternalDll::kFixedPins + 1)->GetType(), ctBoolean);
    // Before memory mode existed the record ends after the pairs.
    auto* old = LoadInto<CInstExternalDll>(kDll, std::vector<BYTE>(saved.begin(), saved.end() - 1), 134);
    EXPECT_EQ(old->GetPairCount(), 2);
}

TEST_F(ExternalDllTest, TheDocumentedExampleIsTheOneTheTestsBuild)
{
    const std::string doc = ReadText(std::string(QM_SOURCE_DIR) + "/docs/external-libraries.md");
    const std::smatch block = [&] {
        std::smatch match;
        EXPECT_TRUE(std::regex_search(doc, match, std::regex("```c\n([\\s\\S]*?)```")));
        return match;
    }();
    EXPECT_EQ(block[1].str(), ReadText(std::string(QM_SOURCE_DIR) + "/tests/fixtures/external_example.c"));

    CInstExternalDll* dll = Dll(Fixture("external_example"), "summarise");
    Pair(dll, ctFloatArray)->floats = FloatArray{1.0f, 2.0f, 3.5f};
    Pair(dll, ctString)->s = "Quiet";
    Deliver(dll);
    Call(dll);
    ASSERT_NE(dll->R2L_GetFloatArray(Id(), 6), nullptr);
    EXPECT_EQ(*dll->R2L_GetFloatArray(Id(), 6), (FloatArray{6.5f}));
    EXPECT_EQ(dll->R2L_GetString(Id(), 7), "QUIET");
}

TEST_F(ExternalDllTest, BadLibrariesAreReportedOnTheOutputs)
{
    const std::string text = folders.Path("libtext.so");
    std::ofstream(text) << "not a library\n";
    // ELF headers of shared objects that are not i386: a 64-bit x86-64 one
    // and a 32-bit ARM one (e_ident, e_type 3, e_machine, e_version 1).
    auto elf = [&](const char* name, BYTE elfClass, BYTE machine) {
        std::vector<BYTE> header(elfClass == 2 ? 64 : 52, 0);
        const BYTE start[] = {0x7F, 'E', 'L', 'F', elfClass, 1, 1, 0};
        std::copy(std::begin(start), std::end(start), header.begin());
        header[16] = 3;
        header[18] = machine;
        header[20] = 1;
        const std::string path = folders.Path(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
        return path;
    };
    const std::string x86_64 = elf("libx86_64.so", 2, 0x3E), arm = elf("libarm.so", 1, 40);
    struct Case {
        std::string path;
        const char* function;
        bool exists; // output 0 before the call: the file is there
        bool loads;  // output 0 after the call: the library loaded
    };
    const Case cases[] = {
        {folders.Path("missing.so"), "record", false, false},
        {text, "record", true, false},
        {x86_64, "record", true, false},
        {arm, "record", true, false},
        {Fixture("external_probe"), "not_exported", true, true},
        {Fixture("no_exports"), "record", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.function);
        CInstExternalDll* dll = Dll(c.path, c.function);
        Pair(dll, ctInt)->i = 1;
        Deliver(dll);
        EXPECT_EQ(dll->R2L_GetBoolean(Id(), 0), c.exists);
        Call(dll);
        EXPECT_EQ(dll->R2L_GetBoolean(Id(), 0), c.loads);
        EXPECT_FALSE(dll->R2L_GetBoolean(Id(), 1));
        EXPECT_EQ(dll->R2L_GetInt(Id(), 6), 0);
    }
    EXPECT_EQ(record->calls, 0);

    // A file that does not load from memory switches memory mode off.
    for (const std::string& path : {text, x86_64, arm}) {
        SCOPED_TRACE(path);
        CInstExternalDll* dll = Dll(path, "record");
        Value(dll, 2, ctBoolean)->b = true;
        CSink* mode = Sink(dll, 2);
        dll->L2R_TriggerId(Id(), 2);
        EXPECT_FALSE(dll->R2L_GetBoolean(Id(), 2));
        EXPECT_FALSE(mode->triggers.empty());
    }
}

TEST_F(ExternalDllTest, ACrashingFunctionSwitchesTheComponentOff)
{
    qm::ClearDebugOutput();
    CInstExternalDll* dll = Dll(Fixture("external_probe"), "crash");
    Pair(dll, ctInt)->i = 1;
    Deliver(dll);
    {
        // The library's function faults on purpose; the crash guard catches it.
        ScopedDeliberateFaults faults;
        Call(dll);
    }
    EXPECT_TRUE(dll->HasError());
    const std::vector<std::string> lines = qm::GetDebugOutput();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("crash in " + Fixture("external_probe") + " crashed at address 0x"), std::string::npos)
        << lines.back();
    // Switched off, it calls nothing more; the process goes on.
    Call(dll);
    EXPECT_EQ(qm::GetDebugOutput().size(), lines.size());
    CInstExternalDll* other = Dll(Fixture("external_probe"), "record");
    Call(other);
    EXPECT_EQ(record->calls, 1);
}

// A pipe a test closes when it ends.
struct Pipe {
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe()
    {
        close(fds[0]);
        close(fds[1]);
    }
    int fds[2] = {-1, -1};
};

TEST_F(ExternalDllTest, BitmapCellsHoldSizePixelSizeAndRows)
{
    // In: a 32-bit bitmap arrives as blue, green, red, alpha bytes, a 24-bit
    // one as blue, green, red; echoed back, the output shows the same pixels.
    Gdiplus::Bitmap argb(2, 2, Gdiplus::PixelFormat32bppARGB);
    argb.SetPixel(0, 0, Gdiplus::Color(255, 0x30, 0x20, 0x10));
    argb.SetPixel(1, 0, Gdiplus::Color(255, 255, 0, 0));
    argb.SetPixel(0, 1, Gdiplus::Color(255, 0, 255, 0));
    argb.SetPixel(1, 1, Gdiplus::Color(255, 0, 0, 255));
    Gdiplus::Bitmap rgb(2, 1, Gdiplus::PixelFormat24bppRGB);
    ASSERT_EQ(rgb.GetPixelFormat(), Gdiplus::PixelFormat24bppRGB);
    rgb.SetPixel(0, 0, Gdiplus::Color(255, 0x30, 0x20, 0x10));
    rgb.SetPixel(1, 0, Gdiplus::Color(255, 0, 0, 255));
    CInstExternalDll* dll = Dll(Fixture("external_probe"), "echo");
    Pair(dll, ctBitmap)->bitmap = &argb;
    Pair(dll, ctBitmap)->bitmap = &rgb;
    Pair(dll, ctBitmap); // no bitmap
    Deliver(dll);
    Call(dll);
    const short p = CInstExternalDll::kFixedPins;
    EXPECT_EQ(dll->R2L_GetBitmap(Id(), p + 2), nullptr);
    Gdiplus::Bitmap* back = dll->R2L_GetBitmap(Id(), p);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetWidth(), 2u);
    ASSERT_EQ(back->GetHeight(), 2u);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            Gdiplus::Color got, sent;
            back->GetPixel(x, y, &got);
            argb.GetPixel(x, y, &sent);
            EXPECT_EQ(got.GetValue(), sent.GetValue()) << x << "," << y;
        }
    }

    CInstExternalDll* probe = Dll(Fixture("external_probe"), "record");
    Pair(probe, ctBitmap)->bitmap = &argb;
    Pair(probe, ctBitmap)->bitmap = &rgb;
    Pair(probe, ctBitmap);
    Deliver(probe);
    Call(probe);
    EXPECT_EQ(BytesAt(record->inputs[0], 28),
              (std::vector<BYTE>{2,    0,   0, 0, 2,   0,   0, 0,   4, 0,   0,   0, 0x10, 0x20,
                                 0x30, 255, 0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0,    255}));
    EXPECT_EQ(BytesAt(record->inputs[1], 18),
              (std::vector<BYTE>{2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0x10, 0x20, 0x30, 255, 0, 0}));
    EXPECT_EQ(record->inputs[2], 0u);

    // Out: the library's bitmaps of 1, 2, 3 and 4 bytes per pixel.
    CInstExternalDll* made = Dll(Fixture("external_probe"), "bitmaps");
    for (int k = 0; k < 4; ++k)
        made->AddPair(ctBitmap, "b");
    Call(made);
    const Gdiplus::ARGB expected[4][2] = {
        {0xFF000000, 0xFFFFFFFF}, // grey 0 and 255
        {0xFFFF0000, 0xFF00FF00}, // 565: 0xF800 red, 0x07E0 green
        {0xFF302010, 0xFF0000FF},
        {0xFF302010, 0xFFFF0000},
    };
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k + 1);
        Gdiplus::Bitmap* bitmap = made->R2L_GetBitmap(Id(), static_cast<short>(p + k));
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->GetWidth(), 2u);
        EXPECT_EQ(bitmap->GetHeight(), 1u);
        for (int x = 0; x < 2; ++x) {
            Gdiplus::Color got;
            bitmap->GetPixel(x, 0, &got);
            EXPECT_EQ(got.GetValue(), expected[k][x]) << x;
        }
    }
    // The bitmaps are copies: they outlive the library's unload.
    Gdiplus::Bitmap* kept = made->R2L_GetBitmap(Id(), p + 3);
    made->L2R_TriggerId(Id(), 3);
    Gdiplus::Color got;
    kept->GetPixel(1, 0, &got);
    EXPECT_EQ(got.GetValue(), 0xFFFF0000u);
    EXPECT_EQ(made->R2L_GetBitmap(Id(), p + 3), nullptr);
}

TEST_F(ExternalDllTest, AnUnloadLeavesTheLibraryToAComponentStillInsideIt)
{
    // The test never opens this library itself: only the components hold it.
    const std::string path = Fixture("external_block");
    Pipe release, entered;
    CInstExternalDll* inside = Dll(path, "wait_in_call");
    Pair(inside, ctInt)->i = release.fds[0];
    Pair(inside, ctInt)->i = entered.fds[1];
    Pair(inside, ctString);
    Deliver(inside);
    CInstExternalDll* other = Dll(path, "wait_in_call");
    ASSERT_TRUE(other->R2L_GetBoolean(Id(), 1));

    std::thread call([&] { Call(inside); });
    char byte = 0;
    ASSERT_EQ(read(entered.fds[0], &byte, 1), 1); // the call is in the library and holds its lock

    // The other component unloads without waiting for that lock.
    other->L2R_TriggerId(Id(), 3);
    EXPECT_FALSE(other->R2L_GetBoolean(Id(), 0));
    EXPECT_TRUE(IsMapped(path));

    byte = 'r';
    ASSERT_EQ(write(release.fds[1], &byte, 1), 1);
    call.join();
    EXPECT_FALSE(inside->HasError());
    // What the call returned went with the library, which is gone now.
    const short p = CInstExternalDll::kFixedPins;
    EXPECT_EQ(inside->R2L_GetInt(Id(), p), 0);
    EXPECT_EQ(inside->R2L_GetString(Id(), p + 2), "");
    EXPECT_FALSE(IsMapped(path));

    // The next call loads it again.
    ASSERT_EQ(write(release.fds[1], &byte, 1), 1);
    Call(inside);
    EXPECT_EQ(inside->R2L_GetInt(Id(), p), 'r');
    EXPECT_EQ(inside->R2L_GetString(Id(), p + 2), "inside");
    EXPECT_TRUE(IsMapped(path));
    inside->L2R_TriggerId(Id(), 3);
    EXPECT_FALSE(IsMapped(path));
}

TEST_F(ExternalDllTest, AnUnloadReachesTheOtherUsersOnTheGuiThread)
{
    // What the other user of the library does between the unload and the
    // drain of the sync events, and what it shows after the drain.
    enum class Between { Nothing, CallsAgain, IsDeleted };
    for (const Between between : {Between::Nothing, Between::CallsAgain, Between::IsDeleted}) {
        SCOPED_TRACE(static_cast<int>(between));
        DrainSyncEvents();
        CInstExternalDll* unloader = Dll(Fixture("external_probe"), "echo");
        CInstExternalDll* other = Dll(Fixture("external_probe"), "echo");
        Pair(other, ctInt)->i = 41;
        Deliver(other);
        Call(other);
        ASSERT_EQ(other->R2L_GetInt(Id(), 6), 41);
        CSink* available = Sink(other, 0);

        unloader->L2R_TriggerId(Id(), 3);
        EXPECT_TRUE(available->triggers.empty()) << "fired on the unloading thread";
        if (between == Between::CallsAgain)
            Call(other); // loads the library anew: its outputs are fresh
        if (between == Between::IsDeleted)
            root->GetContents().RemoveComponent(other).reset();
        DrainSyncEvents();
        if (between == Between::IsDeleted)
            continue;
        EXPECT_EQ(available->triggers.size(), 1u);
        EXPECT_EQ(other->R2L_GetInt(Id(), 6), between == Between::CallsAgain ? 41 : 0);
        // A second look changes nothing.
        EXPECT_EQ(other->R2L_GetInt(Id(), 6), between == Between::CallsAgain ? 41 : 0);
    }
}

TEST_F(ExternalDllTest, ATypeChangeDuringThePullDropsTheValuePulledByTheOldType)
{
    struct Case {
        int from, to;
    };
    for (const Case c : {Case{ctInt, ctString}, Case{ctString, ctInt}, Case{ctIntArray, ctFloat}}) {
        SCOPED_TRACE(c.from);
        CInstExternalDll* dll = Dll(Fixture("external_probe"), "record");
        CSource* source = Pair(dll, c.from);
        source->i = 7;
        source->s = "text";
        source->ints = IntArray{1, 2};
        bool changed = false;
        source->onPull = [&] {
            if (!std::exchange(changed, true))
                dll->SetInputType(CInstExternalDll::kFixedPins, c.to);
        };
        Deliver(dll);
        ASSERT_TRUE(changed);
        Call(dll);
        EXPECT_EQ(record->inputs[0], 0u);
        source->onPull = nullptr;
    }
}

} // namespace
