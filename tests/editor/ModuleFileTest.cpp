// Module files: the current form's header byte for byte (read with xxd),
// what each file version holds, reading back, placing an instance, files
// that are short or malformed, and a save that fails half way through.

#include "EditorFixture.h"

#include "ModuleHeaderBytes.h"

#include "../support/ArchiveBytes.h"
#include "components/gui/InstBitmapFile.h"
#include "editor/library/Module.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "platform/Archive.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace qmtest {
namespace {

// Runs xxd and returns the first bytes of the file as lowercase hex digits without spaces. The
// plain form (-p) with 1000 bytes a row keeps a header on one line, so only the end needs
// trimming. The path stands between single quotes in the shell command and so must not hold one
// itself. If the command cannot be started the result is empty, which makes a comparison with
// expected bytes fail.
std::string Hex(const std::string& path, int bytes)
{
    const std::string command = "xxd -p -c 1000 -l " + std::to_string(bytes) + " '" + path + "'";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// The whole file as raw bytes in a string, so that two states of a file can be compared with one
// ==. A file that cannot be opened gives an empty string.
std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file's contents. Truncating matters because the tests write to one path again and
// again: without it a shorter header would keep the tail of the longer one before it.
void WriteBytes(const std::filesystem::path& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class ModuleFileTest : public EditorTest {
protected:
    // A folder of the test's own, removed with it.
    struct Folder {
        Folder()
        {
            // mkdtemp writes the chosen name over the six X's, so this has to be a writable array
            // and not a pointer to a literal.
            char name[] = "/tmp/qm-module-files-XXXXXX";
            path = mkdtemp(name) ? name : "";
        }
        ~Folder()
        {
            // The overload with an error code does not report a failed removal by throwing, which
            // in a destructor would end the whole test run.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::filesystem::path path;
    };

    // A module named Osc with a Float input and a Mono output, 2 units wide.
    CInstCustom* MakeOsc()
    {
        // The module's connectors come from the port components put inside it: the type set on the
        // inner side of each port, the output of the input port and the input of the output port,
        // is the type the module file lists. Float and Mono appear there as 2 and 6, inputs before
        // outputs.
        CInstCustom* module = AddModule(10, 10);
        module->SetLabel("Osc");
        auto* in = static_cast<CInstAllIn*>(
            module->GetContents().AddComponent(module->CreateComponent(CInstAllIn::kTypeId, &synth, 2, 2)));
        in->GetOutput(0)->SetType(ctFloat);
        auto* out = static_cast<CInstAllOut*>(
            module->GetContents().AddComponent(module->CreateComponent(CInstAllOut::kTypeId, &synth, 8, 2)));
        out->GetInput(0)->SetType(ctMono);
        module->SetSize(2, 3);
        return module;
    }

    Folder folder;
};

TEST_F(ModuleFileTest, ASavedModuleFileHoldsTheHeaderFieldByFieldThenTheModuleRecord)
{
    CModule entry("Osc", MakeOsc());
    entry.SetTags({"Audio"});
    ASSERT_NE(entry.GetModule(), nullptr);
    const std::string path = (folder.path / "Osc.hom").string();
    ASSERT_TRUE(entry.SaveToFile(path.c_str()));
    // Version 160; "Osc"; no reserved block; types Float (2) and Mono (6);
    // the reserved flag 1; no help; no category; the reserved i16 0; no
    // front panel; width 4.0 (the body's 2 units and the 2 of the input
    // connectors) and height 4.0 (two units a port and two) as floats; one
    // tag "Audio"; then the module record, which starts with type id 1.
    const std::string expected = "a000"
                                 "034f7363"
                                 "00000000"
                                 "02000000"
                                 "0200000006000000"
                                 "01"
                                 "00"
                                 "00"
                                 "0000"
                                 "00"
                                 "00008040"
                                 "00008040"
                                 "01000000"
                                 "05417564696f"
                                 "0100";
    // Two hex digits stand for one byte, so the 96 digits ask xxd for 48 bytes: the 46 of the
    // header and the first two of the module record.
    EXPECT_EQ(Hex(path, static_cast<int>(expected.size() / 2)), expected);

    CModule back;
    WORD version = 0;
    ASSERT_TRUE(back.LoadFromFile(path.c_str(), false, version));
    EXPECT_EQ(version, 160);
    EXPECT_EQ(back.GetName(), CString("Osc"));
    EXPECT_EQ(back.GetConnectorTypes(), (std::vector<int>{2, 6}));
    EXPECT_EQ(back.GetHelpText(), CString(""));
    EXPECT_FALSE(back.HasFrontPanel());
    // The argument scales the stored size: a width of 4 units at 1 gives 4, and the height of 4
    // units at 2 gives 8.
    EXPECT_EQ(back.GetWidth(1), 4.0f);
    EXPECT_EQ(back.GetHeight(2), 8.0f);
    EXPECT_EQ(back.GetTags(), (std::vector<CString>{"Audio"}));
    ASSERT_NE(back.GetModule(), nullptr);
    EXPECT_EQ(back.GetModule()->GetContents().GetComponentCount(), 2);
    // The same entry is read again, now with the header alone. This must replace what the first
    // read left: the tag list does not grow to two, and the module loaded before is gone.
    ASSERT_TRUE(back.LoadFromFile(path.c_str(), true, version));
    EXPECT_EQ(back.GetTags().size(), 1u) << "a second read adds no tags";
    EXPECT_EQ(back.GetModule(), nullptr) << "the header alone";

    // Placed at pixel (95, 40) at zoom 10: grid (10, 4).
    ASSERT_TRUE(back.LoadFromFile(path.c_str(), false, version));
    // The read above dropped the module, so the full file had to be loaded again before an
    // instance could be made. Pixels are divided by the zoom and rounded, not cut off: 95 / 10 =
    // 9.5 becomes 10, and 40 / 10 is 4 exactly.
    CInst* instance = back.CreateInstance(root, 95, 40, 10);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetX(), 10);
    EXPECT_EQ(instance->GetY(), 4);
    EXPECT_EQ(instance->GetParent(), root);
    EXPECT_EQ(instance->GetInputCount(), 1);
}

TEST_F(ModuleFileTest, EachVersionHoldsTheFieldsOfItsTime)
{
    // Each row gives the header to write and what must be read from it. The pairs on either side
    // of a format change matter most: the stored types 3, 6, 40 come back as 3, 5, 39 from version
    // 145 but unchanged from 146. In the rows of version 129 the tags come from the category, and
    // an empty category gives no tag at all.
    const struct {
        Header header;
        std::vector<int> types;
        std::vector<CString> tags;
        bool frontPanel;
    } rows[] = {
        {{.version = 145, .types = {3, 6, 40}}, {3, 5, 39}, {"Audio"}, true},
        {{.version = 146, .types = {3, 6, 40}}, {3, 6, 40}, {"Audio"}, true},
        {{.version = 155}, {2, 6}, {"Audio"}, true}, // with the two flag bytes
        {{.version = 156}, {2, 6}, {"Audio"}, true},
        {{.version = 114, .types = {1}}, {1}, {}, false}, // a one-byte field 11
        {{.version = 115, .types = {1}}, {1}, {}, false},
        {{.version = 99, .types = {1}}, {1}, {}, false}, // no field 11
        {{.version = 90, .types = {1}}, {1}, {}, false}, // no category
        {{.version = 129, .types = {1}, .category = "Filters"}, {1}, {"Filters"}, true},
        {{.version = 129, .types = {1}}, {1}, {}, true},
    };
    // A fresh entry for each row, since tags are taken only once per entry and would otherwise
    // carry over from the row before.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.header.version);
        const std::filesystem::path path = folder.path / "version.hom";
        WriteBytes(path, HeaderBytes(row.header));
        CModule entry;
        WORD version = 0;
        ASSERT_TRUE(entry.LoadFromFile(path.c_str(), true, version));
        EXPECT_EQ(version, row.header.version);
        EXPECT_EQ(entry.GetName(), CString("Osc"));
        EXPECT_EQ(entry.GetConnectorTypes(), row.types);
        EXPECT_EQ(entry.GetHelpText(), CString("help"));
        // The front panel flag counts from version 122 and the width from 123. For older files the
        // entry must report no panel and a width of 0, not values taken from neighbouring bytes.
        EXPECT_EQ(entry.HasFrontPanel(), row.header.version >= 122 && row.frontPanel);
        EXPECT_EQ(entry.GetWidth(1), row.header.version >= 123 ? 5.0f : 0.0f);
        EXPECT_EQ(entry.GetTags(), row.tags);
        ASSERT_TRUE(entry.LoadFromFile(path.c_str(), true, version));
        EXPECT_EQ(entry.GetTags(), row.tags) << "tags are taken once";
    }
}

TEST_F(ModuleFileTest, FilesOfOtherVersionsAreRejectedForGood)
{
    const std::filesystem::path path = folder.path / "version.hom";
    // 161 is one above the version that is written now, and 77 lies below the oldest one accepted
    // in the test above, 90.
    for (short version : {short{161}, short{77}}) {
        WriteBytes(path, HeaderBytes({.version = version}));
        CModule entry;
        WORD read = 0;
        EXPECT_FALSE(entry.LoadFromFile(path.c_str(), true, read)) << version;
        EXPECT_EQ(entry.GetLoadError(), CModule::WrongVersion);
        EXPECT_EQ(entry.GetName(), CString("Osc")) << "the name stays";
        // The file is now a good one, yet the same entry must still refuse it: the rejection is
        // remembered in the entry and not worked out anew from the file.
        WriteBytes(path, HeaderBytes({}));
        EXPECT_FALSE(entry.LoadFromFile(path.c_str(), true, read)) << "still after the file was mended";
    }
    // The raw form's version is checked as well before its record is read.
    const std::filesystem::path raw = folder.path / "raw.qms";
    WriteBytes(raw, SavedBytes([](CArchive& ar) { ar << 8 << short{200} << short{1} << 8.0f; }));
    CModule entry;
    WORD read = 0;
    EXPECT_FALSE(entry.LoadFromFile(raw.c_str(), false, read));
    EXPECT_EQ(entry.GetLoadError(), CModule::WrongVersion);
    EXPECT_FALSE(entry.LoadFromFile(CString(), false, read));
    EXPECT_FALSE(CModule().LoadFromFile((folder.path / "missing.hom").c_str(), false, read));
}

TEST_F(ModuleFileTest, ShortAndMalformedFilesAreCorruptedAndLoadNothing)
{
    CModule entry("Osc", MakeOsc());
    const std::string good = entry.FileBytes();
    const std::filesystem::path path = folder.path / "bad.hom";
    // Cut after each header field and inside the record.
    for (std::size_t length : {std::size_t{1}, std::size_t{4}, std::size_t{9}, std::size_t{20}, std::size_t{45},
                               std::size_t{60}, good.size() - 1}) {
        // With this header the version takes bytes 0 to 1, the name 2 to 5, the reserved block's
        // size 6 to 9, the type count 10 to 13 and the two types 14 to 21. So 1, 4, 9 and 20 each
        // cut a field in the middle, and the last length lacks just the final byte of the record.
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(good.data(), static_cast<long>(length));
        CModule cut;
        WORD version = 0;
        EXPECT_FALSE(cut.LoadFromFile(path.c_str(), false, version)) << length;
        EXPECT_EQ(cut.GetModule(), nullptr);
        EXPECT_EQ(cut.GetLoadError(), CModule::Corrupted) << length;
    }
    // Counts no file could hold.
    const struct {
        std::size_t offset;
        // Offset 6 is the size of the reserved block and offset 10 the number of connector types.
        // At four bytes a type, 0x40000000 types need 2^32 bytes, which wraps to 0 in 32 bits, so
        // a check made after such a multiplication would let it pass. The negative values would
        // turn into huge ones if taken as unsigned.
        int value;
    } counts[] = {{6, 0x7FFFFFFF}, {6, -1}, {10, 0x40000000}, {10, -5}};
    for (const auto& count : counts) {
        std::string bad = good;
        std::memcpy(bad.data() + count.offset, &count.value, 4);
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bad.data(), static_cast<long>(bad.size()));
        CModule entry2;
        WORD version = 0;
        EXPECT_FALSE(entry2.LoadFromFile(path.c_str(), false, version)) << count.offset << " " << count.value;
        EXPECT_EQ(entry2.GetLoadError(), CModule::Corrupted);
    }
}

// A component whose String output answers a fixed text.
class CTextSource : public CInst {
public:
    // Stands in for whatever would supply a path in a real schematic. The picture component pulls
    // the text through its link by R2L_GetString, and the answer is the same for each id and
    // index.
    CTextSource(CInstCustom* parent, const std::string& text) : CInst(959, nullptr, parent, 0, 0), m_text(text.c_str())
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctString);
    }
    CString R2L_GetString(int, short) override { return m_text; }

private:
    CString m_text;
};

// A module file goes without the engine's bitmap table: its pictures are
// written inside it, and another engine shows them.
TEST_F(ModuleFileTest, APictureInAModuleGoesInsideItsFile)
{
    const std::filesystem::path png = folder.path / "red.png";
    // A 4 x 2 red picture, made by Python's zlib and struct.
    const std::string make =
        "/usr/bin/python3 -c \"import struct,zlib,sys\n"
        "def chunk(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d))\n"
        "raw=b''.join(b'\\x00'+b'\\xff\\x00\\x00'*4 for _ in range(2))\n"
        "open(sys.argv[1],'wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',4,2,8,2,0,0,0))"
        "+chunk(b'IDAT',zlib.compress(raw))+chunk(b'IEND',b''))\" '"
        + png.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    CInstCustom* module = AddModule(4, 4);
    CInst* source = module->GetContents().AddComponent(std::make_unique<CTextSource>(module, png.string()));
    auto* picture = static_cast<CInstBitmapFile*>(
        module->GetContents().AddComponent(module->CreateComponent(CInstBitmapFile::kTypeId, &synth, 6, 2)));
    ASSERT_NE(module->CreateLink(source, picture, 0, 0), nullptr);
    // The path is linked to input 0, and the trigger at input 1 makes the component load the file.
    // This has to happen while the source is still linked and the PNG still exists.
    picture->L2R_TriggerId(synth.NewRunTimeId(), 1);
    ASSERT_NE(picture->R2L_GetBitmap(synth.NewRunTimeId(), 0), nullptr) << "the picture loaded";
    // The path's source is the test's own kind of component: it goes.
    module->GetContents().RemoveComponent(source);
    // Checked beforehand so that the same check after the entry is made shows the setting was
    // restored, and not that it had been off all along.
    ASSERT_TRUE(synth.AreBitmapTableRefsEnabled());

    CModule entry("Picture", module);
    EXPECT_TRUE(synth.AreBitmapTableRefsEnabled()) << "the engine's setting is back";
    const std::string path = (folder.path / "picture.hom").string();
    ASSERT_TRUE(entry.SaveToFile(path.c_str()));
    // With the PNG deleted and a second engine below, the pixels can come only from inside the
    // module file.
    std::filesystem::remove(png);

    CSynth elsewhere;
    CModule back;
    WORD version = 0;
    ASSERT_TRUE(back.LoadFromFile(path.c_str(), false, version));
    auto* copy = static_cast<CInstCustom*>(back.CreateInstance(elsewhere.GetRootModule(), 0, 0, 8));
    ASSERT_NE(copy, nullptr);
    // The text source was removed before saving, so the picture is the module's only component and
    // has index 0.
    auto* shown = dynamic_cast<CInstBitmapFile*>(copy->GetContents().GetComponent(0));
    ASSERT_NE(shown, nullptr);
    Gdiplus::Bitmap* bitmap = shown->R2L_GetBitmap(elsewhere.NewRunTimeId(), 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 4u);
    elsewhere.SetClosing(true);
}

// A write that the system stops half way (the file size limit here, as a
// full disk would) leaves the file that was there and no temporary file.
TEST_F(ModuleFileTest, ASaveThatFailsHalfWayKeepsTheOldFile)
{
    CModule small("Small", AddModule(2, 2));
    CModule large("Large", MakeOsc());
    const std::filesystem::path path = folder.path / "kept.hom";
    ASSERT_TRUE(small.SaveToFile(path.c_str()));
    const std::string before = FileText(path);
    const std::string larger = large.FileBytes();
    // The margin makes sure that the limit set below falls inside the new file. With an old file
    // of 100 bytes the new one has at least 109 and the limit is 104, so the write gets past the
    // old size and still stops short of the end.
    ASSERT_GT(larger.size(), before.size() + 8);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it leaves the write to fail with an error that SaveToFile can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards without special rights.
    limited.rlim_cur = static_cast<rlim_t>(before.size() + 4);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The limit holds for the whole process, including a log file that the test output may go to.
    // So the result is only kept here and checked once the limit and the signal handler are back.
    const bool saved2 = large.SaveToFile(path.c_str());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved2);
    EXPECT_EQ(FileText(path), before);
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder.path))
        files += item.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1) << "no temporary file left";
    EXPECT_EQ(large.GetPath(), CString("")) << "the entry has no file yet";
    // The failed attempt must not spoil the entry: with the limit lifted, the same call writes the
    // full file over the old one.
    ASSERT_TRUE(large.SaveToFile(path.c_str()));
    EXPECT_EQ(FileText(path), larger);
}

} // namespace
} // namespace qmtest
