// Memory blocks and the memory components: creating, reading, writing,
// copying and cutting blocks, blocks as floats and as a wave overview,
// splitting a block into sections, and what happens to everything built on
// a block when the block goes.

#include "../adaptive/AdaptiveFixture.h"
#include "components/data/memory/InstIntArrayToMem.h"
#include "components/data/memory/InstMemComponents.h"
#include "components/data/memory/InstMemToMemArray.h"
#include "model/MemBlock.h"

#include <cstdint>
#include <cstring>

namespace {

using namespace qmtest;

// These are the type numbers handed to Add and LoadInto, which choose the component a test works
// on.
constexpr short kCreate = 344, kGetAt = 346, kOverview = 347, kArrayGetAt = 361, kSplit = 362, kReadByte = 378,
                kWriteByte = 380, kToFloatMem = 458, kToIntMem = 490, kToFloats = 1179, kSection = 1180, kCopy = 1181,
                kInfo = 1182;

// A null pointer has address 0 and passes this test as well, so the callers assert that there is a
// block before they ask about its alignment.
bool IsAligned(const void* data)
{
    return reinterpret_cast<std::uintptr_t>(data) % 16 == 0;
}

class MemoryTest : public AdaptiveFixture {
protected:
    // The source is returned so that a test can change i later. That assignment sends no trigger:
    // a component that works on a trigger must be triggered by the test before the new value
    // counts.
    CSource* IntInto(CInst* c, int input, int value)
    {
        CSource* source = Source(ctInt);
        source->i = value;
        Link(source, 0, c, input);
        return source;
    }
    // A block creator holding a block of the size, its bytes 0, 1, 2, ...
    CInst* Block(int size, bool stereo = false)
    {
        // Input 0 of the creator takes the size and input 3 the stereo flag. Both are linked
        // before the trigger on input 1, because that trigger reads them and makes the block.
        CInst* create = Add(kCreate);
        IntInto(create, 0, size);
        CSource* channels = Source(ctBoolean);
        channels->b = stereo;
        Link(channels, 0, create, 3);
        create->L2R_TriggerId(Id(), 1);
        // There is no block for a size of 0, hence the check before filling. The cast keeps the
        // low 8 bits, so larger blocks repeat every 256 bytes: byte 257 holds 1.
        if (CMemBlock* block = MemOf(create))
            for (int k = 0; k < size; ++k)
                block->GetData()[k] = static_cast<BYTE>(k);
        return create;
    }
    // A block creator holding the floats, mono unless stated.
    CInst* Floats(const std::vector<float>& values, bool stereo = false)
    {
        // Four bytes per float. The list must not be empty, since the creator would then hold no
        // block and the copy below would go through a null pointer.
        CInst* create = Block(static_cast<int>(values.size() * 4), stereo);
        std::memcpy(MemOf(create)->GetData(), values.data(), values.size() * 4);
        return create;
    }
    // Pulls the block from an output. The component keeps it and may replace or drop it on the
    // next trigger, so tests ask again instead of holding the pointer.
    CMemBlock* MemOf(CInst* c, short output = 0) { return c->R2L_GetMem(Id(), output); }
    std::vector<BYTE> BytesOf(const CMemBlock* block)
    {
        // Copies GetSize() bytes without the padding behind them. Being a copy, it can still be
        // compared after the block has changed or gone.
        return std::vector<BYTE>(block->GetData(), block->GetData() + block->GetSize());
    }
    // Takes the component out of the schematic and destroys it.
    void Destroy(CInst* c)
    {
        // Links go first, on both sides, so that none is left pointing at a destroyed component.
        // Unlinking shortens the list, so the loop takes link 0 until the list is empty.
        for (int i = 0; i < c->GetInputCount(); ++i)
            while (c->GetInput(i)->HasLinks())
                Unlink(c->GetInput(i)->GetLink(0));
        for (int j = 0; j < c->GetOutputCount(); ++j)
            while (c->GetOutput(j)->HasLinks())
                Unlink(c->GetOutput(j)->GetLink(0));
        // RemoveComponent hands over ownership, and the reset destroys the component at once. The
        // checks that follow a call therefore see the state after its end.
        root->GetContents().RemoveComponent(c).reset();
    }
};

TEST_F(MemoryTest, CreatorMakesZeroFilledAlignedBlocksAndClears)
{
    CInst* create = Add(kCreate);
    CSource* size = IntInto(create, 0, 10);
    CSink* out = Sink(create);
    create->L2R_TriggerId(Id(), 1);
    const CMemBlock* block = MemOf(create);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetSize(), 10);
    EXPECT_EQ(block->GetChannels(), 1);
    EXPECT_TRUE(IsAligned(block->GetData()));
    // The buffer runs on to 16 bytes, all zero.
    EXPECT_EQ(std::vector<BYTE>(block->GetData(), block->GetData() + 16), std::vector<BYTE>(16, 0));
    EXPECT_EQ(out->triggers.size(), 1u);

    // Size 0 on the create trigger drops the block that was there and still sends a trigger, so
    // that readers learn of the loss.
    size->i = 0;
    create->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(MemOf(create), nullptr);
    size->i = 4;
    create->L2R_TriggerId(Id(), 1);
    ASSERT_NE(MemOf(create), nullptr);
    create->L2R_TriggerId(Id(), 2);
    EXPECT_EQ(MemOf(create), nullptr);
    // Four triggers so far: for the sizes 10, 0 and 4, and for the clear on input 2.
    EXPECT_EQ(out->triggers.size(), 4u);
    // The stereo input does nothing without a block.
    create->L2R_TriggerId(Id(), 3);
    EXPECT_EQ(out->triggers.size(), 4u);
}

TEST_F(MemoryTest, StereoInputChangesOnlyTheChannels)
{
    CInst* create = Block(8);
    // Block has already linked a flag to input 3. The checks below depend on the creator reading
    // this later one.
    CSource* stereo = Source(ctBoolean);
    Link(stereo, 0, create, 3);
    const std::vector<BYTE> bytes = BytesOf(MemOf(create));
    // The address is kept to show that a change of channels neither moves nor copies the bytes.
    const BYTE* data = MemOf(create)->GetData();
    stereo->b = true;
    create->L2R_TriggerId(Id(), 3);
    EXPECT_EQ(MemOf(create)->GetChannels(), 2);
    EXPECT_EQ(MemOf(create)->GetData(), data);
    EXPECT_EQ(BytesOf(MemOf(create)), bytes);
    stereo->b = false;
    create->L2R_TriggerId(Id(), 3);
    EXPECT_EQ(MemOf(create)->GetChannels(), 1);
}

TEST_F(MemoryTest, CreatorKeepsItsBlockInTheFile)
{
    CInst* create = Block(5, true);
    const std::vector<BYTE> saved = SaveDataOf(*create);
    // The record is the size 5 and the channel count 2, each as a 4-byte little-endian integer,
    // followed by the five bytes: 13 bytes in all.
    const std::vector<BYTE> expected{5, 0, 0, 0, 2, 0, 0, 0, 0, 1, 2, 3, 4};
    EXPECT_EQ(saved, expected);
    const CMemBlock* loaded = MemOf(LoadInto(kCreate, saved, 130));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(BytesOf(loaded), (std::vector<BYTE>{0, 1, 2, 3, 4}));
    EXPECT_EQ(loaded->GetChannels(), 2);
    EXPECT_TRUE(IsAligned(loaded->GetData()));

    // Before version 106 no channels are stored: mono.
    const CMemBlock* older = MemOf(LoadInto(kCreate, {3, 0, 0, 0, 7, 8, 9}, 105));
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(BytesOf(older), (std::vector<BYTE>{7, 8, 9}));
    EXPECT_EQ(older->GetChannels(), 1);

    // Without a block the record is the size 0 alone, with no channel count after it.
    EXPECT_EQ(SaveDataOf(*Add(kCreate)), (std::vector<BYTE>{0, 0, 0, 0}));
    // These bytes are -5 in little-endian order. A negative size loads as no block and does not
    // throw.
    EXPECT_EQ(MemOf(LoadInto(kCreate, {0xFB, 0xFF, 0xFF, 0xFF}, 130)), nullptr);
    // A size beyond the data fails as the file's end, without a block.
    EXPECT_THROW(LoadInto(kCreate, {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 1, 2}, 130), CArchiveException);
}

// A block loaded over an older one: the older block announces its end while
// its bytes are still there, so that a referrer may read them as it lets go.
TEST_F(MemoryTest, ABlockLoadedOverAnotherAnnouncesTheOldEndBeforeItsBytesGo)
{
    struct Reader : IMemBlockReferrer {
        void OnMemBlockReleased(CMemBlock* block) override
        {
            // The bytes are copied inside the call because the block and its buffer are gone once
            // the load has finished.
            bytes.assign(block->GetData(), block->GetData() + block->GetSize());
            block->RemoveReferrer(this);
        }
        std::vector<BYTE> bytes;
    };
    // 64 bytes sit in the small-block caches of the C library, which write
    // their links into a freed block's first words; 200000 are unmapped.
    for (const int size : {64, 200000}) {
        SCOPED_TRACE(size);
        // Four bytes are left for the size, which the memcpy fills in, and the next four say one
        // channel. The data follows as a run of 0xAB.
        std::vector<BYTE> record{0, 0, 0, 0, 1, 0, 0, 0};
        std::memcpy(record.data(), &size, 4);
        record.insert(record.end(), static_cast<std::size_t>(size), 0xAB);
        CInst* create = LoadInto(kCreate, record, 130);
        Reader reader;
        MemOf(create)->AddReferrer(&reader);
        CMemFile file(record.data(), static_cast<UINT>(record.size()));
        CArchive ar(&file, CArchive::load);
        // Loading straight into the component that already holds a block is what makes the new
        // block replace the old one.
        create->LoadData(ar, 130);
        // Finding 0xAB in every byte proves that the buffer was intact during the announcement.
        // Had it been freed first, the small size would show overwritten bytes and the large one
        // would crash.
        EXPECT_EQ(reader.bytes, std::vector<BYTE>(static_cast<std::size_t>(size), 0xAB));
    }
}

TEST_F(MemoryTest, BytesAreReadAndWrittenInsideTheBlockOnly)
{
    CInst* create = Block(4);
    CInst* reader = Add(kReadByte);
    CInst* writer = Add(kWriteByte);
    // Reader and writer share one block, so a write through one is seen by the next read through
    // the other.
    Link(create, 0, reader, 0);
    Link(create, 0, writer, 0);
    CSource* readAt = IntInto(reader, 1, 2);
    CSource* writeAt = IntInto(writer, 1, 3);
    // 0x1FE is 510 and does not fit a byte. The writer stores 0xFE, and the reader gives 254 and
    // not -2.
    IntInto(writer, 2, 0x1FE);
    EXPECT_EQ(reader->R2L_GetInt(Id(), 0), 2);
    writer->L2R_TriggerId(Id(), 3);
    readAt->i = 3;
    EXPECT_EQ(reader->R2L_GetInt(Id(), 0), 0xFE) << "the low 8 bits, unsigned";
    // For a block of 4 bytes, 4 is the first index past the end and -1 lies before the start.
    // Reads there answer 9999 and writes leave the bytes alone.
    for (int outside : {4, -1}) {
        readAt->i = outside;
        EXPECT_EQ(reader->R2L_GetInt(Id(), 0), 9999) << outside;
        writeAt->i = outside;
        writer->L2R_TriggerId(Id(), 3);
    }
    EXPECT_EQ(BytesOf(MemOf(create)), (std::vector<BYTE>{0, 1, 2, 0xFE}));
    // A missing block answers -9999, which differs from the 9999 of a bad index, so the two cases
    // can be told apart.
    EXPECT_EQ(Add(kReadByte)->R2L_GetInt(Id(), 0), -9999);
    readAt->i = 0;
    EXPECT_EQ(reader->R2L_GetInt(Id(), 1), -9999) << "only output 0 reads";

    CSink* forwarded = Sink(reader);
    const int id = Id();
    reader->L2R_TriggerId(id, 1);
    ASSERT_EQ(forwarded->triggers.size(), 1u);
    // The trigger goes on with the id it came with, not with a new one.
    EXPECT_EQ(forwarded->triggers[0].first, id);
}

TEST_F(MemoryTest, CopyFitsTheSourceIntoTheDestination)
{
    const struct {
        int offset;
        std::vector<BYTE> expected;
    } cases[] = {
        {2, {0xA0, 0xA1, 0, 1, 2, 3}},
        {-3, {0, 1, 2, 3, 4, 5}},
        {6, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5}},
    };
    for (const auto& c : cases) {
        CInst* destination = Block(6);
        for (int k = 0; k < 6; ++k)
            MemOf(destination)->GetData()[k] = static_cast<BYTE>(0xA0 + k);
        CInst* copy = Add(kCopy);
        Link(destination, 0, copy, 0);
        IntInto(copy, 1, c.offset);
        Link(Block(8), 0, copy, 2);
        copy->L2R_TriggerId(Id(), 3);
        EXPECT_EQ(BytesOf(MemOf(destination)), c.expected) << c.offset;
    }

    // Within one block the ranges overlap.
    CInst* block = Block(6);
    CInst* copy = Add(kCopy);
    Link(block, 0, copy, 0);
    Link(block, 0, copy, 2);
    IntInto(copy, 1, 2);
    copy->L2R_TriggerId(Id(), 3);
    // The first four bytes arrive as they were before the copy. A plain forward loop would read
    // bytes it had just written and give 0, 1, 0, 1, 0, 1.
    EXPECT_EQ(BytesOf(MemOf(block)), (std::vector<BYTE>{0, 1, 0, 1, 2, 3}));
}

TEST_F(MemoryTest, SectionCopiesTheBytesFromTheOffset)
{
    const struct {
        int offset, length;
        std::vector<BYTE> expected; // empty: no section
    } cases[] = {
        {4, 0, {4, 5, 6, 7, 8, 9}}, {4, 3, {4, 5, 6}}, {-2, 2, {0, 1}}, {8, 5, {8, 9}}, {10, 1, {}}, {12, 0, {}},
    };
    for (const auto& c : cases) {
        CInst* block = Block(10, true);
        CInst* section = Add(kSection);
        Link(block, 0, section, 0);
        IntInto(section, 1, c.offset);
        IntInto(section, 2, c.length);
        CSink* out = Sink(section);
        section->L2R_TriggerId(Id(), 3);
        // One trigger is sent even when there is no section, so readers hear of an empty result
        // too.
        EXPECT_EQ(out->triggers.size(), 1u);
        const CMemBlock* cut = MemOf(section);
        if (c.expected.empty()) {
            EXPECT_EQ(cut, nullptr) << c.offset;
            continue;
        }
        ASSERT_NE(cut, nullptr) << c.offset;
        EXPECT_EQ(BytesOf(cut), c.expected) << c.offset << " " << c.length;
        EXPECT_EQ(cut->GetChannels(), 2);
        EXPECT_TRUE(IsAligned(cut->GetData()));
        EXPECT_NE(cut->GetData(), MemOf(block)->GetData() + c.offset) << "a copy, not a view";
    }
}

TEST_F(MemoryTest, FloatReaderTakesARangeOfFloats)
{
    const struct {
        int first, count;
        FloatArray expected;
    } cases[] = {{-5, 0, {1, 2, 3, 4}}, {1, 2, {2, 3}}, {2, 9, {3, 4}}, {4, 1, {}}};
    for (const auto& c : cases) {
        CInst* reader = Add(kToFloats);
        Link(Floats({1, 2, 3, 4}), 0, reader, 0);
        IntInto(reader, 1, c.first);
        IntInto(reader, 2, c.count);
        CSink* out = Sink(reader);
        reader->L2R_TriggerId(Id(), 3);
        EXPECT_EQ(*reader->R2L_GetFloatArray(Id(), 0), c.expected) << c.first << " " << c.count;
        // Output 0 answers two kinds of request: the floats when asked for an array, and their
        // number when asked for an integer.
        EXPECT_EQ(reader->R2L_GetInt(Id(), 0), static_cast<int>(c.expected.size()));
        EXPECT_EQ(out->triggers.size(), 1u);
    }
}

TEST_F(MemoryTest, OverviewGivesTheRangeOfEachSidePerPoint)
{
    CInst* overview = Add(kOverview);
    CInst* wave = Floats({0, 5, -1, 2, 3, 3, -4, 0, 7, -7});
    CSource* frames = IntInto(overview, 1, 4);
    Link(wave, 0, overview, 0);
    // Ten mono values at 4 frames per point make 3 points, the last from the two values left over.
    // The first covers 0, 5, -1, 2 and so ranges from -1 to 5.
    EXPECT_EQ(overview->R2L_GetInt(Id(), 4), 3);
    EXPECT_EQ(*overview->R2L_GetFloatArray(Id(), 0), (FloatArray{-1, -4, -7}));
    EXPECT_EQ(*overview->R2L_GetFloatArray(Id(), 1), (FloatArray{5, 3, 7}));
    EXPECT_EQ(*overview->R2L_GetFloatArray(Id(), 2), (FloatArray{-1, -4, -7})) << "mono: right is left";
    // Output 4 carries the number of points and has no array. Outputs 0 and 1 are the left minimum
    // and maximum, 2 and 3 the right ones.
    EXPECT_EQ(overview->R2L_GetFloatArray(Id(), 4), nullptr);

    // Stereo: left and right interleaved.
    Unlink(overview->GetInput(0)->GetLink(0));
    Link(Floats({1, -1, 2, -2, 3, -3}, true), 0, overview, 0);
    CSink* count = Sink(overview, 4);
    frames->i = 2;
    overview->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(count->triggers.size(), 1u);
    EXPECT_EQ(overview->R2L_GetInt(Id(), 4), 2);
    // The left side is 1, 2, 3 and the right -1, -2, -3. With 2 frames per point, the first point
    // spans 1 to 2 on the left and -2 to -1 on the right, and the second holds the single last
    // frame.
    EXPECT_EQ(*overview->R2L_GetFloatArray(Id(), 0), (FloatArray{1, 3}));
    EXPECT_EQ(*overview->R2L_GetFloatArray(Id(), 1), (FloatArray{2, 3}));
    EXPECT_EQ(*overview->R2L_GetFloatArray(Id(), 2), (FloatArray{-2, -3}));
    EXPECT_EQ(*overview->R2L_GetFloatArray(Id(), 3), (FloatArray{-1, -3}));

    // No points without a width, and none for a block shorter than a frame.
    frames->i = 0;
    overview->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(overview->R2L_GetInt(Id(), 4), 0);
    for (short side = 0; side < 4; ++side)
        EXPECT_TRUE(overview->R2L_GetFloatArray(Id(), side)->empty());
    Unlink(overview->GetInput(0)->GetLink(0));
    // Two bytes are less than one float, so the block holds no whole frame.
    Link(Block(2), 0, overview, 0);
    frames->i = 4;
    overview->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(overview->R2L_GetInt(Id(), 4), 0);
}

TEST_F(MemoryTest, InfoTellsAddressSizeAndChannels)
{
    CInst* info = Add(kInfo);
    CInst* block = Block(12, true);
    Link(block, 0, info, 0);
    const CMemBlock* mem = MemOf(block);
    // The integer output has room for 32 bits, so the address is cut to its low half, which may
    // turn out negative.
    const auto address = static_cast<int>(reinterpret_cast<std::uintptr_t>(mem->GetData()));
    EXPECT_EQ(info->R2L_GetInt(Id(), 1), address);
    // Output 0 follows the sign of that cut value: -1 if it is negative, else 0. It is not the
    // upper half of a 64-bit address.
    EXPECT_EQ(info->R2L_GetInt(Id(), 0), address < 0 ? -1 : 0);
    EXPECT_EQ(info->R2L_GetInt(Id(), 2), 12);
    EXPECT_EQ(info->R2L_GetInt(Id(), 3), 2);
    Unlink(info->GetInput(0)->GetLink(0));
    info->L2R_TriggerId(Id(), 0);
    for (short output = 0; output < 4; ++output)
        EXPECT_EQ(info->R2L_GetInt(Id(), output), 0);
}

TEST_F(MemoryTest, IntegerArraysBecomeMonoBlocks)
{
    for (short type : {kToIntMem, kToFloatMem}) {
        CInst* convert = Add(type);
        CSource* array = Source(ctIntArray);
        // 70000 does not fit 16 bits, so a conversion that narrowed the values would be noticed.
        // It is still exact as a float, which allows the plain comparison.
        array->ints = IntArray{1, -2, 3, 70000, 5};
        Link(array, 0, convert, 0);
        // The block is asked for right after linking, without a trigger from the test.
        const CMemBlock* block = MemOf(convert);
        ASSERT_NE(block, nullptr) << type;
        EXPECT_EQ(block->GetSize(), 20);
        EXPECT_EQ(block->GetChannels(), 1);
        EXPECT_TRUE(IsAligned(block->GetData()));
        // Zero-padded to 32 bytes.
        EXPECT_EQ(std::vector<BYTE>(block->GetData() + 20, block->GetData() + 32), std::vector<BYTE>(12, 0));
        if (type == kToIntMem) {
            const int* values = reinterpret_cast<const int*>(block->GetData());
            EXPECT_EQ(std::vector<int>(values, values + 5), (std::vector<int>{1, -2, 3, 70000, 5}));
        } else {
            EXPECT_EQ(std::vector<float>(block->GetFloats(), block->GetFloats() + 5),
                      (std::vector<float>{1, -2, 3, 70000, 5}));
        }
        array->ints = IntArray{};
        // Changing the array sends nothing by itself, so the converter is triggered to see that it
        // is now empty. Its old block must then be gone.
        convert->L2R_TriggerId(Id(), 0);
        EXPECT_EQ(MemOf(convert), nullptr) << type;
    }
}

TEST_F(MemoryTest, SplitterCutsViewsOfTheSource)
{
    CInst* source = Block(4000);
    CInst* split = Add(kSplit);
    Link(source, 0, split, 0);
    // The length counts 4-byte values: 256 makes sections of 1024 bytes. Three fit into 4000
    // bytes, and the remaining 928 belong to no section.
    CSource* length = IntInto(split, 1, 256);
    const MemArray* sections = split->R2L_GetMemArray(Id(), 0);
    ASSERT_NE(sections, nullptr);
    ASSERT_EQ(sections->size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ((*sections)[k]->GetSize(), 1024);
        EXPECT_EQ((*sections)[k]->GetData(), MemOf(source)->GetData() + k * 1024);
        // The sections carry 0 channels, although the source block is mono and says 1.
        EXPECT_EQ((*sections)[k]->GetChannels(), 0);
    }
    // 1001 values need 4004 bytes, just more than the source has. Like the lengths 0 and -1, this
    // gives a null array instead of an empty one.
    for (int none : {0, -1, 1001}) {
        length->i = none;
        split->L2R_TriggerId(Id(), 1);
        EXPECT_EQ(split->R2L_GetMemArray(Id(), 0), nullptr) << none;
    }

    // Fetching from the sections.
    length->i = 256;
    split->L2R_TriggerId(Id(), 1);
    CInst* getAt = Add(kGetAt);
    CInst* arrayGetAt = Add(kArrayGetAt);
    Link(split, 0, getAt, 0);
    Link(split, 0, arrayGetAt, 0);
    CSource* index = IntInto(getAt, 1, 2);
    // One index source drives both fetchers, to set them against each other: getAt fetches on its
    // trigger and holds the result, while arrayGetAt looks the index up when asked.
    Link(index, 0, arrayGetAt, 1);
    getAt->L2R_TriggerId(Id(), 2);
    EXPECT_EQ(MemOf(getAt), (*split->R2L_GetMemArray(Id(), 0))[2]);
    EXPECT_EQ(MemOf(arrayGetAt), (*split->R2L_GetMemArray(Id(), 0))[2]);
    // Index 3 is one past the last section. arrayGetAt answers null at once, but getAt keeps its
    // old section until input 2 is triggered.
    index->i = 3;
    EXPECT_EQ(MemOf(arrayGetAt), nullptr);
    getAt->L2R_TriggerId(Id(), 1);
    EXPECT_NE(MemOf(getAt), nullptr) << "the index input alone does not fetch";
    getAt->L2R_TriggerId(Id(), 2);
    EXPECT_EQ(MemOf(getAt), nullptr);
}

// Readers hold sections of a block whose producer goes away: the sections
// vanish without a trigger, and nothing touches the destroyed block (the
// memory checker watches this test).
TEST_F(MemoryTest, DestroyedSourcesTakeTheirSectionsWithThem)
{
    CInst* source = Block(64);
    CInst* cut = Add(kSection);
    Link(source, 0, cut, 0);
    // Offset and length are not linked here, and the section comes out as all 64 bytes. Cut into
    // lengths of 4 values, or 16 bytes, that makes the 4 sections expected below.
    cut->L2R_TriggerId(Id(), 3);
    CInst* split = Add(kSplit);
    Link(cut, 0, split, 0);
    IntInto(split, 1, 4);
    ASSERT_EQ(split->R2L_GetMemArray(Id(), 0)->size(), 4u);
    CInst* getAt = Add(kGetAt);
    Link(split, 0, getAt, 0);
    IntInto(getAt, 1, 1);
    getAt->L2R_TriggerId(Id(), 2);
    ASSERT_NE(MemOf(getAt), nullptr);
    CSink* announced = Sink(split);

    // A new section replaces the old one: the splitter, triggered by it,
    // builds on the new one before the old one goes.
    cut->L2R_TriggerId(Id(), 3);
    // One trigger for the whole exchange: the end of the old section must not add a second.
    EXPECT_EQ(announced->triggers.size(), 1u);
    ASSERT_NE(split->R2L_GetMemArray(Id(), 0), nullptr);
    EXPECT_EQ((*split->R2L_GetMemArray(Id(), 0))[0]->GetData(), MemOf(cut)->GetData());

    // The section cutter goes: the block under the sections is destroyed.
    getAt->L2R_TriggerId(Id(), 2);
    announced->triggers.clear();
    Destroy(cut);
    EXPECT_EQ(split->R2L_GetMemArray(Id(), 0), nullptr);
    EXPECT_EQ(MemOf(getAt), nullptr);
    EXPECT_TRUE(announced->triggers.empty());

    // A splitter straight on a creator, the creator destroyed, then the
    // splitter and the fetcher destroyed after it.
    CInst* second = Add(kSplit);
    Link(source, 0, second, 0);
    IntInto(second, 1, 8);
    ASSERT_EQ(second->R2L_GetMemArray(Id(), 0)->size(), 2u);
    Destroy(source);
    EXPECT_EQ(second->R2L_GetMemArray(Id(), 0), nullptr);
    // The splitters and the fetcher outlive the blocks they were built on. Their own destruction
    // must not try to sign off from a block that no longer exists.
    Destroy(second);
    Destroy(split);
    Destroy(getAt);
}

TEST_F(MemoryTest, DetachingTheSplitterReleasesAndAttachingRebuilds)
{
    CInst* source = Block(32);
    CInst* split = Add(kSplit);
    Link(source, 0, split, 0);
    IntInto(split, 1, 2);
    ASSERT_EQ(split->R2L_GetMemArray(Id(), 0)->size(), 4u);
    // Detaching drops the sections and also signs the splitter off from the source block.
    // Otherwise the block would go on calling a component that no longer uses it.
    split->DetachLinks();
    EXPECT_EQ(split->R2L_GetMemArray(Id(), 0), nullptr);
    // The fixture knows the splitter as a CInst, so a dynamic_cast is needed to reach its referrer
    // interface, under which the block lists it.
    EXPECT_FALSE(MemOf(source)->HasReferrer(dynamic_cast<IMemBlockReferrer*>(split)));
    split->AttachLinks();
    ASSERT_NE(split->R2L_GetMemArray(Id(), 0), nullptr);
    EXPECT_EQ(split->R2L_GetMemArray(Id(), 0)->size(), 4u);
    EXPECT_TRUE(MemOf(source)->HasReferrer(dynamic_cast<IMemBlockReferrer*>(split)));
}

TEST(MemBlockTest, DestructionTellsEachReferrerOnceAndNeverFreesTheData)
{
    struct Referrer : IMemBlockReferrer {
        void OnMemBlockReleased(CMemBlock* block) override
        {
            // The address is stored as a number because the block is about to end and a pointer to
            // it could no longer be used.
            released.push_back(reinterpret_cast<std::uintptr_t>(block));
            block->RemoveReferrer(this); // leaving while hearing of the end
        }
        std::vector<std::uintptr_t> released;
    } first, second;
    // The block is a view of this buffer and does not own it. The buffer therefore has to outlive
    // the block.
    MemBuffer buffer = AllocateMemBuffer(8);
    auto block = std::make_unique<CMemBlock>(buffer.get(), 8, 2);
    block->AddReferrer(&first);
    // Adding the same referrer twice must still lead to a single call, which the one-element lists
    // below check.
    block->AddReferrer(&first);
    block->AddReferrer(&second);
    const auto address = reinterpret_cast<std::uintptr_t>(block.get());
    block.reset();
    EXPECT_EQ(first.released, std::vector<std::uintptr_t>{address});
    EXPECT_EQ(second.released, std::vector<std::uintptr_t>{address});
    buffer[7] = 1; // still ours

    // Size 0 gives no buffer, and a negative size an owner without a block. Neither throws, so
    // callers have to check the result.
    EXPECT_EQ(AllocateMemBuffer(0), nullptr);
    EXPECT_FALSE(OwnedMemBlock::Allocate(-1, 1).block);
}

} // namespace
