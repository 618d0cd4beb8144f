// The module record and the contents record: bytes, version gates, round
// trips, empty slots, the export filter and damaged records.

#include "ModelFixture.h"

#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "platform/TextException.h"

namespace {

using namespace qmtest;
using Bytes = std::vector<BYTE>;

// Checks the binary form of a module and its contents by building modules in memory or writing
// archive bytes by hand, loading or saving them, and comparing bytes, counts, links and error
// texts. A record is written as type id, fields, nested contents and more fields, and the contents
// hold a component list followed by a link list. The version is not stored in the record: it is
// handed to Load, so bytes and version must be chosen together. Records from HandWrittenRecord
// have no type id and go through ReadFields, while saved modules start with one and go through
// Read.
constexpr short kNoSymbolType = 777;

// Adds nothing to its base, so after a round trip only a dynamic_cast can tell whether the derived
// class survived.
class DerivedModule : public CInstCustom {
public:
    using CInstCustom::CInstCustom;
};

// The fields of a module record behind its type id, written by hand.
struct RecordFields {
    // The version is never written to the record. It only decides which fields HandWrittenRecord
    // emits and in what width, and the same number must be given to the load.
    WORD version = 160;
    WORD x = 0, y = 0;
    BYTE flags = 0;
    short syncId = 0;
    BYTE guiMode = 0;
    BYTE viewFlags = 0;
    BYTE initialise = 0;
};

// Writes the fields in the order Load consumes them. One field too many or too narrow shifts
// everything behind it, so the version tests here have to match those of the loader.
Bytes HandWrittenRecord(const RecordFields& f)
{
    return SavedBytes([&](CArchive& ar) {
        ar << 8.0f << 1.5f << 2.5f << CString("hand");
        // Before version 121 a position takes one byte, so x and y must stay below 256 here or the
        // cast cuts them.
        if (f.version < 121)
            ar << static_cast<BYTE>(f.x) << static_cast<BYTE>(f.y);
        else
            ar << f.x << f.y;
        ar << BYTE{0}; // no components
        // The link count of the empty contents: one byte before version 78, two from then on.
        if (f.version < 78)
            ar << BYTE{0};
        else
            ar << short{0};
        // Width and height are plain ints and take four bytes each, while the flags take one byte.
        ar << 6 << 3 << f.flags;
        // Bit 0 of the flags announces the sync id. With flags 3 two more bytes follow, with flags
        // 2 none do.
        if (f.flags & 1)
            ar << f.syncId;
        ar << f.guiMode << BYTE{0} << BYTE{0} << f.viewFlags;
        // A record older than version 101 ends with the view flags.
        if (f.version >= 101)
            ar << f.initialise;
    });
}

class ModuleRecordTest : public ModelTest {
protected:
    // The contents own the new module. The returned pointer is only borrowed and stays usable as
    // long as the component remains in them.
    CInstCustom* AddModule(CInstCustom* into, int x = 20, int y = 20)
    {
        return static_cast<CInstCustom*>(
            into->GetContents().AddComponent(into->CreateComponent(CInstCustom::kTypeId, &engine, x, y)));
    }
    CInst* Add(CInstCustom* into, short typeId, int x, int y)
    {
        return into->GetContents().AddComponent(into->CreateComponent(typeId, &engine, x, y));
    }
    // A module read from a record that starts with its type id.
    std::unique_ptr<CInstCustom> Read(const Bytes& bytes, WORD version)
    {
        auto module = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
        LoadingArchive ar(bytes);
        // Load starts behind the type id, so it has to be taken off the archive first. Left in
        // place, its two bytes would be read as the start of the zoom.
        short typeId;
        *ar >> typeId;
        module->Load(*ar, version);
        return module;
    }
    // For bytes that start directly with the zoom, as HandWrittenRecord and the nesting test
    // produce them.
    std::unique_ptr<CInstCustom> ReadFields(const Bytes& fields, WORD version)
    {
        auto module = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
        LoadingArchive ar(fields);
        module->Load(*ar, version);
        return module;
    }
};

} // namespace

TEST_F(ModuleRecordTest, FreshModuleIsThirtySixBytes)
{
    CInstCustom module(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
    // The groups add up to 2 + 12 + 1 + 4 + 3 + 8 + 6 = 36 bytes. Numbers are stored low byte
    // first, so the float 8.0 (0x41000000) ends in 0x41.
    const Bytes expected = {
        0x01, 0x00,                                           // type id
        0x00, 0x00, 0x00, 0x41, 0,    0,    0, 0, 0, 0, 0, 0, // zoom 8, view 0, 0
        0x00,                                                 // label
        0x00, 0x00, 0x00, 0x00,                               // x, y
        0x00, 0x00, 0x00,                                     // no components, no links
        0x06, 0,    0,    0,    0x03, 0,    0, 0,             // width 6, height 3
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                   // flags, GUI mode, port sets, view flags, initialise
    };
    EXPECT_EQ(SavedBytes([&](CArchive& ar) { module.Save(ar); }), expected);
}

TEST_F(ModuleRecordTest, ThreeLevelSchematicRoundTripsByteForByte)
{
    CInstCustom* top = AddModule(root.get(), 100, 200);
    top->SetLabel("synth");
    // A negative id shows that the two bytes come back as a signed number.
    top->SetSyncId(-3);
    CProbe* source = AddProbe(0, 0, top);
    source->data = 11;
    CInstCustom* middle = AddModule(top, 30, 0);
    // The casts rely on the type ids: 138 creates the CInstAllIn and 139 the CInstAllOut. They
    // also give the middle module the input and output that the links below need.
    auto* in = static_cast<CInstAllIn*>(Add(middle, 138, 2, 10));
    auto* out = static_cast<CInstAllOut*>(Add(middle, 139, 40, 10));
    CInstCustom* bottom = AddModule(middle, 20, 10);
    bottom->SetLabel("deep");
    Add(bottom, 3, 2, 4); // a legacy Float input port
    CProbe* leaf = AddProbe(10, 4, bottom);
    leaf->SetLabel("leaf");
    middle->CreateLink(in, out, 0, 0);
    top->CreateLink(source, middle, 1, 0);
    // Together with the link above this closes a loop between source and middle, so the link list
    // has to cope with a target that stands before its source. The straight flag must survive as
    // well.
    top->CreateLink(middle, source, 0, 3)->SetStraight(true);

    const Bytes first = SavedBytes([&](CArchive& ar) { top->Save(ar); });
    std::unique_ptr<CInstCustom> copy = Read(first, 160);
    // Saving the copy and comparing bytes covers all recorded fields at once. The checks below add
    // what a module derives from its contents, such as connector counts.
    EXPECT_EQ(SavedBytes([&](CArchive& ar) { copy->Save(ar); }), first);

    ASSERT_EQ(copy->GetContents().GetComponentCount(), 2);
    auto* middleCopy = static_cast<CInstCustom*>(copy->GetContents().GetComponent(1));
    EXPECT_EQ(middleCopy->GetInputCount(), 1);
    EXPECT_EQ(middleCopy->GetOutputCount(), 1);
    // Components keep their order: the two ports come first, so the bottom module has index 2.
    auto* bottomCopy = static_cast<CInstCustom*>(middleCopy->GetContents().GetComponent(2));
    EXPECT_EQ(bottomCopy->GetLabel(), "deep");
    EXPECT_EQ(bottomCopy->GetInputPort(0)->GetOutput(0)->GetType(), ctFloat);
    EXPECT_EQ(copy->GetSyncId(), -3);
}

TEST_F(ModuleRecordTest, DerivedModulesAreSavedAndReadAsPlainModules)
{
    // The component has type id 777 in memory, yet its record must carry the id of a plain module,
    // or the reader could not create it again.
    root->GetContents().AddComponent(std::make_unique<DerivedModule>(kNoSymbolType, &engine, root.get(), 4, 5));
    const Bytes bytes = SavedBytes([&](CArchive& ar) { root->Save(ar); });
    std::unique_ptr<CInstCustom> copy = Read(bytes, 160);
    CInst* child = copy->GetContents().GetComponent(0);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetTypeId(), CInstCustom::kTypeId);
    EXPECT_EQ(dynamic_cast<DerivedModule*>(child), nullptr);
    EXPECT_NE(dynamic_cast<CInstCustom*>(child), nullptr);
    EXPECT_EQ(child->GetX(), 4);
}

TEST_F(ModuleRecordTest, VersionGatesOfTheRecord)
{
    // Each row gives the stored fields, then the x, error state and sync id expected after
    // loading. Positions above 1020 come back as a remainder: 2041 = 2 * 1020 + 1 gives 1 and
    // 65535 = 64 * 1020 + 255 gives 255, while 1020 itself is kept.
    const struct {
        RecordFields fields;
        WORD x;
        bool error;
        short syncId;
    } cases[] = {
        {{.version = 120, .x = 200, .y = 3}, 200, false, 0}, // byte positions
        {{.version = 121, .x = 2041, .y = 3}, 1, false, 0},  // folded onto the grid
        {{.version = 121, .x = 1020, .y = 3}, 1020, false, 0},
        {{.version = 160, .x = 65535, .y = 3}, 255, false, 0},
        {{.version = 160, .flags = 2}, 0, true, 0},
        {{.version = 160, .flags = 3, .syncId = 42}, 0, true, 42},
        {{.version = 100, .x = 7, .viewFlags = 2}, 7, false, 0}, // nothing after the view flags
        {{.version = 160, .guiMode = 254}, 0, false, 0},         // no front panel: the box
    };
    for (const auto& c : cases) {
        const Bytes fields = HandWrittenRecord(c.fields);
        std::unique_ptr<CInstCustom> module = ReadFields(fields, c.fields.version);
        EXPECT_EQ(module->GetX(), c.x) << c.fields.version;
        // The rows store y as 3 or leave it at 0, and neither value is changed by the load.
        EXPECT_EQ(module->GetY(), c.fields.y > 0 ? 3 : 0);
        EXPECT_EQ(module->HasError(), c.error);
        EXPECT_EQ(module->GetSyncId(), c.syncId);
        EXPECT_EQ(module->GetLabel(), "hand");
        // The view offset stands before the first version gate and the view flags behind the last
        // two-width field, so checking both shows that the fields between them were read in the
        // right widths.
        EXPECT_FLOAT_EQ(module->GetViewOffset().Y, 2.5f);
        EXPECT_EQ(module->m_exportExcluded, c.fields.viewFlags == 2);
    }
}

TEST_F(ModuleRecordTest, PositionsAsBytesWhenThePreferenceAsks)
{
    CInstCustom module(CInstCustom::kTypeId, &engine, nullptr, 300, 2);
    ScopedModelPreferences bytes({.savePositionsAsBytes = true});
    const Bytes saved = SavedBytes([&](CArchive& ar) { module.Save(ar); });
    // Two bytes fewer than the 36 of a fresh module, because x and y shrink from two bytes to one
    // each.
    ASSERT_EQ(saved.size(), 34u);
    // The position follows 2 bytes of type id, 12 of zoom and view and 1 of empty label, hence
    // offset 15. Only the low byte of 300 is kept, which is 44.
    EXPECT_EQ(saved[15], 300 & 0xFF);
    EXPECT_EQ(saved[16], 2);
}

TEST_F(ModuleRecordTest, ContentsCountEscapesAndLinkCountWidths)
{
    for (int i = 0; i < 300; ++i)
        root->GetContents().AddComponent(std::make_unique<CProbe>(kProbeType, &engine, root.get(), 0, 0));
    const Bytes saved = SavedBytes([&](CArchive& ar) { root->GetContents().Save(ar); });
    // A count that does not fit below 255 is written as the byte 255 followed by two bytes: 300 is
    // 0x012C, stored as 2C 01.
    EXPECT_EQ((Bytes{saved[0], saved[1], saved[2]}), (Bytes{0xFF, 0x2C, 0x01}));

    // Version 106 knows no escape: the byte 255 counts 255 components.
    const Bytes old = SavedBytes([&](CArchive& ar) {
        ar << BYTE{255};
        // Version 106 also predates two-byte positions, so each probe has one byte for x and one
        // for y. The running number in its data field shows below that the last record was still
        // read in step.
        for (int i = 0; i < 255; ++i)
            ar << kProbeType << BYTE{1} << BYTE{2} << CString() << i;
        ar << short{0};
    });
    CInstCustom module(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
    LoadingArchive ar(old);
    module.GetContents().Load(*ar, 106);
    EXPECT_EQ(module.GetContents().GetComponentCount(), 255);
    EXPECT_EQ(static_cast<CProbe*>(module.GetContents().GetComponent(254))->data, 254);

    // Version 77 reads the link count as one byte.
    const Bytes v77 = {0x00, 0x00};
    CInstCustom small(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
    LoadingArchive ar77(v77);
    // The two bytes are the whole input: component count and link count. Reading a two-byte link
    // count would run past the end and throw.
    small.GetContents().Load(*ar77, 77);
    EXPECT_EQ((*ar77).Read(nullptr, 0), 0u);
}

TEST_F(ModuleRecordTest, EmptySlotsCountForLinksAndAreDroppedAfterwards)
{
    const Bytes record = SavedBytes([&](CArchive& ar) {
        ar << BYTE{3};
        ar << kProbeType << short{1} << short{1} << CString("a") << 1;
        ar << short{-1}; // an empty slot
        ar << kProbeType << short{5} << short{5} << CString("b") << 2;
        ar << short{1};
        // The link names its target by slot, and the empty slot counts: 2 is the third entry, "b",
        // and 3 is its input. Dropping the empty slot before links are resolved would make the 2
        // point past the end.
        ar << BYTE{0} << short{0} << BYTE{0} << short{2} << BYTE{3} << BYTE{0} << BYTE{0};
    });
    CInstCustom module(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
    LoadingArchive ar(record);
    module.GetContents().Load(*ar, 160);
    ASSERT_EQ(module.GetContents().GetComponentCount(), 2);
    CInst* b = module.GetContents().GetComponent(1);
    EXPECT_EQ(b->GetLabel(), "b");
    // Once the empty slot is gone the remaining components are renumbered, so "b" moves from 2 to
    // 1.
    EXPECT_EQ(b->GetIndex(), 1);
    ASSERT_EQ(module.GetContents().GetLinks().size(), 1u);
    EXPECT_EQ(module.GetContents().GetLinks()[0]->GetTarget(), b->GetInput(3));
}

TEST_F(ModuleRecordTest, DamagedContentsEndTheLoadWithAMessage)
{
    // Values are low byte first: 01 80 is 0x8001, or -32767 as a short, and 40 9C is 0x9C40, or
    // 40000. The short record promises two components but ends after the first one's x. The last
    // row has a link naming component 5 in contents without components.
    const struct {
        const char* what;
        Bytes bytes;
        const char* text; // null: an archive exception
    } cases[] = {
        {"unknown type", {0x01, 0x01, 0x80}, "Schematic Load: Type (-32767) not found"},
        {"empty type", {0x01, 0x0E, 0x00}, "Schematic Load: Type (14) not found"},
        {"huge count",
         {0xFF, 0x40, 0x9C},
         "Schematic Load: a module holds 40000 components, more than the 32767 a file can hold"},
        {"huge link count",
         {0x00, 0x40, 0x9C},
         "Schematic Load: a module holds 40000 links, more than the 32767 a file can hold"},
        {"short record", {0x02, 0xB6, 0x03, 0x01, 0x00}, nullptr},
        {"link past the list", {0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "Link load"},
    };
    for (const auto& c : cases) {
        auto module = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, root.get(), 0, 0);
        LoadingArchive ar(c.bytes);
        if (c.text) {
            try {
                module->GetContents().Load(*ar, 160);
                ADD_FAILURE() << c.what;
            } catch (const CTextException& error) {
                // Only the start of the message is compared, over the length of the expected text,
                // so a row may give just the opening words.
                EXPECT_EQ(error.GetText().Left(static_cast<int>(strlen(c.text))), c.text) << c.what;
            }
        } else {
            EXPECT_THROW(module->GetContents().Load(*ar, 160), CArchiveException) << c.what;
        }
        module.reset(); // what was read is freed with the module
    }
    // The modules had root as parent but were never added to it, so a failed load must leave
    // root's contents empty.
    EXPECT_EQ(root->GetContents().GetComponentCount(), 0);
}

TEST_F(ModuleRecordTest, ExportFilterLeavesExcludedModulesOut)
{
    CProbe* a = AddProbe(0, 0);
    CInstCustom* excluded = AddModule(root.get());
    excluded->m_exportExcluded = true;
    // The port gives the excluded module an input 0, which the link from a needs.
    Add(excluded, 138, 2, 4);
    CProbe* b = AddProbe(0, 0);
    root->CreateLink(a, excluded, 0, 0);
    root->CreateLink(a, b, 1, 1);

    // The filter is on for the save only, so what is missing in the copy was left out of the bytes
    // and not skipped while reading.
    engine.exportFilter = true;
    const Bytes saved = SavedBytes([&](CArchive& ar) { root->Save(ar); });
    engine.exportFilter = false;
    std::unique_ptr<CInstCustom> copy = Read(saved, 160);
    ASSERT_EQ(copy->GetContents().GetComponentCount(), 2);
    EXPECT_FALSE(copy->GetContents().GetComponent(1)->IsModule());
    ASSERT_EQ(copy->GetContents().GetLinks().size(), 1u);
    // With the excluded module gone b moves from index 2 to 1, and the saved link must use the new
    // number. The link into the excluded module is dropped with it.
    EXPECT_EQ(copy->GetContents().GetLinks()[0]->GetTarget()->GetIndex(), 1);
}

TEST_F(ModuleRecordTest, SaveRefusesMoreComponentsThanAFileCanHold)
{
    // The bound is inclusive, which adds one component more than the limit: 32768 against 32767.
    for (int i = 0; i <= CModuleContents::kMaxRecordCount; ++i)
        root->GetContents().AddComponent(std::make_unique<CProbe>(kNoSymbolType, &engine, root.get(), 0, 0));
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    try {
        root->GetContents().Save(ar);
        ADD_FAILURE();
    } catch (const CTextException& error) {
        EXPECT_EQ(
            error.GetText(),
            "Schematic Save: module \"\" holds 32768 components; a file can hold at most 32767, so it cannot be saved");
    }
    // Closing flushes what the archive still buffers, so a length of 0 proves that the refusal
    // came before the first byte was written.
    ar.Close();
    EXPECT_EQ(file.GetLength(), 0u);
}

TEST_F(ModuleRecordTest, FailedRecordLeavesNoHalfReadComponentBehind)
{
    const Bytes record = SavedBytes([&](CArchive& ar) {
        ar << BYTE{3};
        ar << kProbeType << short{1} << short{1} << CString("kept") << 1;
        ar << short{138} << short{2} << short{4} << CString("port") << 2 << BYTE{1} << CString(); // a whole port
        ar << short{1} << 8.0f << 0.0f;                                                           // a module, cut short
    });
    CInstCustom* into = AddModule(root.get());
    LoadingArchive ar(record);
    EXPECT_THROW(into->GetContents().Load(*ar, 160), CArchiveException);
    // The two components read completely stay, and the module that broke off is not in the list.
    EXPECT_EQ(into->GetContents().GetComponentCount(), 2);
    EXPECT_EQ(into->GetContents().GetComponent(0)->GetLabel(), "kept");
    EXPECT_EQ(into->GetInputCount(), 1);

    const Bytes port = SavedBytes([&](CArchive& ar) {
        // The record ends after the position, where the label should follow.
        ar << BYTE{1} << short{138} << short{2} << short{4}; // a port cut short
    });
    CInstCustom* other = AddModule(root.get());
    LoadingArchive portAr(port);
    EXPECT_THROW(other->GetContents().Load(*portAr, 160), CArchiveException);
    EXPECT_EQ(other->GetContents().GetComponentCount(), 0);
    EXPECT_EQ(other->GetInputCount(), 0); // its module connector went with it
}

TEST_F(ModuleRecordTest, ExtremeSizesInARecordStayDefined)
{
    // The largest and the smallest int. The second is written as a subtraction because its
    // magnitude does not fit an int literal.
    for (const int width : {0x7FFFFFFF, -0x7FFFFFFF - 1}) {
        Bytes fields = HandWrittenRecord({});
        // 4 + 8 + 5 + 4 + 3 = 24, where the 5 is the label's length byte and its four letters. The
        // offset holds for the default version 160 only, since older versions store narrower
        // fields.
        const std::size_t at = 24; // zoom, view, "hand", x, y, empty contents
        for (int b = 0; b < 4; ++b)
            fields[at + static_cast<std::size_t>(b)] = static_cast<BYTE>(static_cast<unsigned>(width) >> (8 * b));
        std::unique_ptr<CInstCustom> module = ReadFields(fields, 160);
        // No exact width is expected, only the lower bound. The untouched height shows that the
        // patch hit the width alone.
        EXPECT_GE(module->GetGuiWidth(), 2) << width;
        EXPECT_EQ(module->GetGuiHeight(), 3);
    }
}

TEST_F(ModuleRecordTest, NestingDepthIsLimitedWithAMessage)
{
    // levels - 1 modules that each hold the next, around an empty one.
    auto nested = [](int levels) {
        const Bytes header =
            SavedBytes([](CArchive& ar) { ar << 8.0f << 0.0f << 0.0f << CString() << WORD{1} << WORD{1}; });
        // Width 6 and height 3 as four-byte ints, then six zero bytes for the flags up to the
        // initialise byte.
        const Bytes tail = {6, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        Bytes bytes;
        for (int l = 1; l < levels; ++l) {
            bytes.insert(bytes.end(), header.begin(), header.end());
            // The count 1, then the type id 1 as a two-byte number. The next header follows
            // directly as that module's fields.
            bytes.insert(bytes.end(), {1, 1, 0}); // one component: a module
        }
        bytes.insert(bytes.end(), header.begin(), header.end());
        bytes.insert(bytes.end(), {0, 0, 0});
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        // Closes the modules from the inside out: each outer one still lacks its link count and
        // its tail, because the nested record sits in the middle of its own.
        for (int l = 1; l < levels; ++l) {
            bytes.insert(bytes.end(), {0, 0}); // no links
            bytes.insert(bytes.end(), tail.begin(), tail.end());
        }
        return bytes;
    };
    const Bytes deepest = nested(CInstCustom::kMaxLoadDepth);
    std::unique_ptr<CInstCustom> module = ReadFields(deepest, 160);
    const Bytes saved = SavedBytes([&](CArchive& ar) { module->Save(ar); });
    // Save puts the two-byte type id in front, which the handmade bytes lack, so the comparison
    // starts behind it.
    EXPECT_EQ(Bytes(saved.begin() + 2, saved.end()), deepest);

    // 1001 is the first depth to be refused, and 20000 lies far beyond it. Both must end with the
    // same message.
    for (int levels : {CInstCustom::kMaxLoadDepth + 1, 20000}) {
        try {
            ReadFields(nested(levels), 160);
            FAIL() << levels;
        } catch (const CTextException& error) {
            EXPECT_EQ(error.GetText(), "Schematic Load: modules nested deeper than 1000 levels");
        }
    }
    // The depth is counted per load: a shallow load afterwards still works.
    EXPECT_NO_THROW(ReadFields(nested(3), 160));
}
