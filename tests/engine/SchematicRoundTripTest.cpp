// Whole schematics through the schematic archive stream and the appended-file
// table: a three-level module tree is written, read back and written again,
// checked with unzip, tail and dlopen, and damaged streams end the load
// without leaving a module behind.

#include "engine/AppendedFileWriter.h"
#include "engine/EmbeddedFileTable.h"
#include "engine/FileUtils.h"
#include "engine/Folders.h"
#include "engine/SchematicArchive.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Process.h"
#include "platform/TextException.h"

#include "tests/support/FileBytes.h"
#include "tests/support/ScopedXdgFolders.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

const std::string kRuntime = std::string(QM_BINARY_DIR) + "/quillmere.so";

// A type id the type table leaves empty, for the test's own component.
constexpr short kCounterType = 960;

// A component with two Int inputs and two Int outputs that keeps a number
// and a text of its own in its record.
class CCounter : public CInst {
public:
    using CInst::CInst;
    void SaveData(CArchive& ar) override { ar << count << note; }
    void LoadData(CArchive& ar, WORD) override { ar >> count >> note; }

    int count = 0;
    CString note;
};

void EnsureCounterSymbol()
{
    static const bool built = [] {
        CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(kCounterType);
        symbol.SetGeometry(-1.0f, 0.0f, 8.0f, 6.0f);
        for (int row = 1; row <= 2; ++row) {
            symbol.AddInputPin(row, ctInt, "in");
            symbol.AddOutputPin(row, ctInt, "out");
        }
        RegisterComponentCreator(kCounterType, CreateComponentOf<CCounter>);
        return true;
    }();
    (void)built;
}

std::string Bytes(CFile& file)
{
    std::string bytes(static_cast<std::size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    file.SeekToBegin();
    return bytes;
}

void Fill(CMemFile& file, const std::string& bytes)
{
    file.SetLength(0);
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.SeekToBegin();
}

std::string RunTool(const std::vector<std::string>& arguments)
{
    std::string output;
    RunProcessCapturingOutput(arguments, "", output);
    return output;
}

std::string Points(CLink* link)
{
    std::ostringstream out;
    if (CLinkPoints* points = link->GetPoints())
        for (int i = 0; i < points->GetCount(); ++i)
            out << " " << points->GetX(i) << "," << points->GetY(i);
    return out.str();
}

// The module tree as text: every component with its place, label, connector
// types and data, every link by the indexes it joins, modules recursively.
void Describe(CInstCustom& module, std::ostringstream& out, int depth)
{
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    out << indent << "module \"" << module.GetLabel().GetString() << "\" at " << module.GetX() << "," << module.GetY()
        << " size " << module.GetGuiWidth() << "x" << module.GetGuiHeight() << " sync " << module.GetSyncId()
        << " ports " << module.GetInputPortCount() << "/" << module.GetOutputPortCount() << "\n";
    CModuleContents& contents = module.GetContents();
    for (int i = 0; i < contents.GetComponentCount(); ++i) {
        CInst* component = contents.GetComponent(i);
        out << indent << " [" << component->GetIndex() << "] type " << component->GetTypeId() << " at "
            << component->GetX() << "," << component->GetY() << " \"" << component->GetLabel().GetString() << "\" in";
        for (int c = 0; c < component->GetInputCount(); ++c)
            out << " " << component->GetInput(c)->GetType();
        out << " out";
        for (int c = 0; c < component->GetOutputCount(); ++c)
            out << " " << component->GetOutput(c)->GetType();
        if (auto* counter = dynamic_cast<CCounter*>(component))
            out << " data " << counter->count << " \"" << counter->note.GetString() << "\"";
        out << "\n";
        if (component->IsModule())
            Describe(*static_cast<CInstCustom*>(component), out, depth + 1);
    }
    for (CLink* link : contents.GetLinks())
        out << indent << " link " << link->GetSource()->GetOwner()->GetIndex() << "." << link->GetSource()->GetIndex()
            << " -> " << link->GetTarget()->GetOwner()->GetIndex() << "." << link->GetTarget()->GetIndex() << " flags "
            << int{link->GetFlags()} << " points" << Points(link) << "\n";
}

std::string Describe(CInstCustom& module)
{
    std::ostringstream out;
    Describe(module, out, 0);
    return out.str();
}

class SchematicRoundTripTest : public ::testing::Test {
protected:
    SchematicRoundTripTest() { EnsureCounterSymbol(); }

    CInstCustom& Root() { return *synth.GetRootModule(); }

    template <class T = CInst>
    T* Add(CInstCustom* into, short typeId, int x, int y, const char* label = "")
    {
        CInst* added = into->GetContents().AddComponent(into->CreateComponent(typeId, &synth, x, y));
        added->SetLabel(labelled ? label : "");
        return static_cast<T*>(added);
    }

    // The schematic module: counters and links at the top; a child module
    // with an input and an output port and a counter between them; inside it
    // a grandchild with a legacy Float input port and a counter. `extra`
    // counters in a chain make the schematic as large as a test needs. The
    // bare form keeps only the three modules, the ports and one link, as
    // small as such a tree gets.
    std::unique_ptr<CInstCustom> Build(int extra, bool bare = false)
    {
        labelled = !bare;
        auto top = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, &Root(), 10, 10);
        top->SetLabel(labelled ? "synth" : "");
        auto* voice = Add<CInstCustom>(top.get(), CInstCustom::kTypeId, 30, 0, "voice");
        CInst* in = Add(voice, 138, 2, 10, "gate");
        CInst* out = Add(voice, 139, 40, 10, "level");
        // The user's choice of type: the ports keep it whatever their links.
        in->SetOutputType(0, ctInt);
        out->SetInputType(0, ctInt);
        auto* deep = Add<CInstCustom>(voice, CInstCustom::kTypeId, 20, 30, "deep");
        Add(deep, 3, 2, 4, "legacy");
        if (bare) {
            voice->CreateLink(in, out, 0, 0);
            return top;
        }

        top->SetSyncId(-3);
        auto* between = Add<CCounter>(voice, kCounterType, 20, 10, "between");
        voice->CreateLink(in, between, 0, 0);
        voice->CreateLink(between, out, 1, 0);
        Add<CCounter>(deep, kCounterType, 10, 4, "leaf")->note = "bottom";

        auto* source = Add<CCounter>(top.get(), kCounterType, 2, 2, "source");
        source->count = 11;
        source->note = "first";
        auto* sink = Add<CCounter>(top.get(), kCounterType, 60, 2, "sink");
        sink->count = -7;
        top->CreateLink(source, voice, 0, 0);
        // Bend points and the straight mark are kept only with a point list.
        CLink* straight = top->CreateLink(voice, sink, 0, 1);
        straight->EnsurePoints();
        straight->SetStraight(true);
        CLink* bent = top->CreateLink(source, sink, 1, 0);
        bent->EnsurePoints().AddPoint(40, 12);
        bent->GetPoints()->AddPoint(44, 3);

        CInst* previous = sink;
        for (int i = 0; i < extra; ++i) {
            CString label;
            label.Format("Oscillator stage %d", i);
            auto* next = Add<CCounter>(top.get(), kCounterType, 80 + i % 40, 2 + i / 40, label.GetString());
            next->count = i;
            next->note = "unchanged";
            top->CreateLink(previous, next, i % 2, (i + 1) % 2);
            previous = next;
        }
        return top;
    }

    // Writes the module through a schematic archive into the target.
    static void Write(CInstCustom& module, CFile& target)
    {
        SchematicArchive schematic;
        schematic.Open(&target, false);
        module.Save(schematic.Archive());
        schematic.Close();
    }

    static std::string Written(CInstCustom& module)
    {
        CMemFile target;
        Write(module, target);
        return Bytes(target);
    }

    // Reads a schematic stream the way the plug-in reads its schematic
    // module: the zip path for a stream that begins with "PK", else a plain
    // archive; the type id in front of the record is read and dropped. The
    // module is handed out only when its whole record was read.
    std::unique_ptr<CInstCustom> Read(CFile& stream)
    {
        auto module = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, &Root(), 10, 10);
        short typeId = 0;
        if (IsZipStream(&stream)) {
            SchematicArchive schematic;
            schematic.Open(&stream, true);
            schematic.Archive() >> typeId;
            module->Load(schematic.Archive(), static_cast<WORD>(GetSchematicFileVersion()));
            schematic.Close();
        } else {
            stream.SeekToBegin();
            CArchive archive(&stream, CArchive::load);
            archive >> typeId;
            module->Load(archive, static_cast<WORD>(GetSchematicFileVersion()));
            archive.Close();
        }
        return module;
    }

    std::unique_ptr<CInstCustom> Read(const std::string& bytes)
    {
        CMemFile stream;
        Fill(stream, bytes);
        return Read(stream);
    }

    // A module freed after a failed load leaves nothing in the engine's
    // root: no component, no connector, no registration, no error mark.
    void ExpectRootUntouched()
    {
        EXPECT_EQ(Root().GetContents().GetComponentCount(), 0);
        EXPECT_EQ(Root().GetInputCount(), 0);
        EXPECT_EQ(Root().GetOutputCount(), 0);
        EXPECT_TRUE(Root().GetRegisteredChildren().empty());
        EXPECT_FALSE(Root().HasError());
        EXPECT_TRUE(synth.GetInitQueue().empty());
    }

    std::string Path(const std::string& name) { return folders.Path(name); }

    ScopedXdgFolders folders;
    CSynth synth;
    bool labelled = true;
};

struct SizeCase {
    const char* what;
    int extra;
    bool bare;
    bool zipped;
};
const SizeCase kSizes[] = {
    {"large schematic, kept zipped", 300, false, true},
    {"small schematic, kept plain", 0, true, false},
};

TEST_F(SchematicRoundTripTest, ThreeLevelSchematicReadsBackAndSavesAgainByteForByte)
{
    for (const SizeCase& size : kSizes) {
        SCOPED_TRACE(size.what);
        std::unique_ptr<CInstCustom> original = Build(size.extra, size.bare);
        const std::string tree = Describe(*original);

        std::string plain;
        {
            CMemFile memory;
            CArchive archive(&memory, CArchive::store);
            original->Save(archive);
            archive.Close();
            plain = Bytes(memory);
        }

        // Into memory and into a file on disk: the same bytes.
        const std::string stream = Written(*original);
        const std::string path = Path("schematic.qms");
        {
            CFile file;
            ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary));
            Write(*original, file);
            EXPECT_EQ(file.GetPosition(), file.GetLength());
        }
        EXPECT_EQ(ReadWholeFile(path), stream);

        if (size.zipped) {
            ASSERT_EQ(stream.substr(0, 4), "PK\x03\x04");
            EXPECT_LT(stream.size(), plain.size());
            EXPECT_EQ(RunTool({"unzip", "-Z1", path}), "schematic.xvm\n");
            EXPECT_EQ(RunTool({"unzip", "-p", path, "schematic.xvm"}), plain);
        } else {
            EXPECT_EQ(stream, plain);
            EXPECT_NE(stream.substr(0, 2), "PK");
        }

        // Read back from memory and from the file, then written again.
        std::unique_ptr<CInstCustom> fromMemory = Read(stream);
        EXPECT_EQ(Describe(*fromMemory), tree);
        EXPECT_EQ(Written(*fromMemory), stream);

        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::typeBinary));
        std::unique_ptr<CInstCustom> fromFile = Read(file);
        file.Close();
        EXPECT_EQ(Describe(*fromFile), tree);
        EXPECT_EQ(Written(*fromFile), stream);

        if (size.zipped) {
            SchematicArchive byPath;
            byPath.OpenPath(path.c_str());
            short typeId = 0;
            byPath.Archive() >> typeId;
            EXPECT_EQ(typeId, CInstCustom::kTypeId);
            CInstCustom fromPath(CInstCustom::kTypeId, &synth, &Root(), 10, 10);
            fromPath.Load(byPath.Archive(), static_cast<WORD>(GetSchematicFileVersion()));
            EXPECT_EQ(Describe(fromPath), tree);
        }

        // The tree as read is whole: the child's ports and the links inside,
        // the grandchild's legacy port, and the data of the deepest counter.
        auto* voice = static_cast<CInstCustom*>(fromMemory->GetContents().GetComponent(0));
        ASSERT_TRUE(voice->IsModule());
        EXPECT_EQ(voice->GetLabel(), CString(size.bare ? "" : "voice"));
        EXPECT_EQ(voice->GetInputCount(), 1);
        EXPECT_EQ(voice->GetOutputCount(), 1);
        EXPECT_EQ(voice->GetInput(0)->GetType(), ctInt);
        EXPECT_EQ(voice->GetContents().GetLinks().size(), size.bare ? 1u : 2u);
        auto* deep = static_cast<CInstCustom*>(voice->GetContents().GetComponent(2));
        ASSERT_TRUE(deep->IsModule());
        EXPECT_EQ(deep->GetInputCount(), 1);
        EXPECT_EQ(deep->GetInput(0)->GetType(), ctFloat);
        if (!size.bare) {
            EXPECT_EQ(static_cast<CCounter*>(deep->GetContents().GetComponent(1))->note, CString("bottom"));
            EXPECT_EQ(fromMemory->GetContents().GetComponentCount(), 3 + size.extra);
        }
    }
}

TEST_F(SchematicRoundTripTest, SchematicAppendedToTheLibraryLoadsIntoAnEqualTree)
{
    for (const SizeCase& size : kSizes) {
        SCOPED_TRACE(size.what);
        std::unique_ptr<CInstCustom> original = Build(size.extra, size.bare);
        CMemFile stream;
        Write(*original, stream);
        const std::string bytes = Bytes(stream);
        ASSERT_EQ(IsZipStream(&stream), size.zipped);

        CAppendedFileWriter writer(kRuntime.c_str());
        ASSERT_TRUE(writer.AddMemoryFile(&stream, "mod.qms"));
        const std::string plugin = Path("plugin.so");
        ASSERT_EQ(writer.WriteAll(plugin.c_str()), CAppendedFileWriter::kWritten);

        // One entry, then "ZUKV"; the schematic is stored scrambled.
        std::string tail;
        RunProcessCapturingOutput({"sh", "-c", "tail -c 8 \"$0\" | xxd -p", plugin}, "", tail);
        EXPECT_EQ(tail, "010000005a554b56\n");
        const std::string file = ReadWholeFile(plugin);
        const std::size_t start = std::filesystem::file_size(kRuntime);
        ASSERT_GT(file.size(), start + bytes.size());
        EXPECT_NE(file.substr(start, bytes.size()), bytes);

        void* library = dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(library, nullptr) << dlerror();
        if (library)
            dlclose(library);

        CEmbeddedFileTable table(plugin.c_str());
        ASSERT_EQ(table.GetSchematicStreams().size(), 1u);
        CMemFile& embedded = *table.GetSchematicStreams()[0];
        EXPECT_EQ(Bytes(embedded), bytes);
        std::unique_ptr<CInstCustom> copy = Read(embedded);
        EXPECT_EQ(Describe(*copy), Describe(*original));
        EXPECT_EQ(Written(*copy), bytes);
        std::filesystem::remove(plugin);
    }
}

TEST_F(SchematicRoundTripTest, DamagedStreamsEndTheLoadAndLeaveNoModule)
{
    const std::string zipped = Written(*Build(300));
    const std::string plain = Written(*Build(0, true));
    ASSERT_EQ(zipped.substr(0, 2), "PK");
    ASSERT_NE(plain.substr(0, 2), "PK");

    auto flipped = [](std::string bytes, std::size_t at) {
        bytes[at] = static_cast<char>(~bytes[at]);
        return bytes;
    };
    // The bare record: type id 1, zoom, view x and y, an empty label, x and
    // y, then the count and the type id of the first component (the child).
    const std::size_t firstTypeId = 2 + 12 + 1 + 4 + 1;
    std::string unknownType = plain;
    unknownType[firstTypeId] = '\x01';
    unknownType[firstTypeId + 1] = '\x80';

    // A whole deflated entry whose directory promises more bytes than it
    // holds: the check sum of a short entry is never compared by the zip
    // library, so only the size tells that it is damaged.
    std::string longer = zipped;
    const std::size_t central = longer.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    for (std::size_t at : {std::size_t{22}, central + 24})
        longer[at + 1] = static_cast<char>(longer[at + 1] + 1); // 256 bytes more

    const struct {
        const char* what;
        std::string bytes;
        const char* text; // null: the archive's end-of-file error
    } cases[] = {
        {"zip whose entry is shorter than its stated size", longer, nullptr},
        {"zip cut in half", zipped.substr(0, zipped.size() / 2), nullptr},
        {"zip without its end record", zipped.substr(0, zipped.size() - 22), nullptr},
        {"zip cut to its signature", zipped.substr(0, 4), nullptr},
        {"zip with deflated data flipped", flipped(zipped, 80), nullptr},
        {"zip with more deflated data flipped", flipped(zipped, zipped.size() / 2), nullptr},
        {"plain record cut short", plain.substr(0, plain.size() - 1), nullptr},
        {"plain record cut inside the child", plain.substr(0, plain.size() / 2), nullptr},
        {"plain record with an unknown type", unknownType, "Schematic Load: Type (-32767) not found"},
        {"plain record cut to its type id", plain.substr(0, 2), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            std::unique_ptr<CInstCustom> module = Read(c.bytes);
            ADD_FAILURE() << "loaded";
        } catch (const CTextException& error) {
            EXPECT_NE(c.text, nullptr) << error.GetText().GetString();
            if (c.text) {
                EXPECT_EQ(error.GetText(), CString(c.text));
            }
        } catch (const CArchiveException& error) {
            EXPECT_EQ(c.text, nullptr);
            EXPECT_EQ(error.m_cause, CArchiveException::endOfFile);
        }
        ExpectRootUntouched();
    }

    // Any single flipped byte: the load ends with one of the two errors or
    // gives a module, and never crashes or leaves a module behind.
    int loaded = 0;
    for (const std::string* bytes : {&plain, &zipped}) {
        const std::size_t step = bytes == &plain ? 1 : 7;
        for (std::size_t at = 0; at < bytes->size(); at += step) {
            try {
                std::unique_ptr<CInstCustom> module = Read(flipped(*bytes, at));
                ++loaded;
            } catch (const CTextException&) {
            } catch (const CArchiveException&) {
            }
            SCOPED_TRACE(at);
            ExpectRootUntouched();
            if (HasFailure())
                return;
        }
    }
    EXPECT_GT(loaded, 0); // labels and positions take any value
}

} // namespace
