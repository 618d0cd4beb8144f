// The wave array: storing waves in slots in the array's channel mode,
// switching the mode, resizing, clearing, and its saved slots.

#include "../adaptive/AdaptiveFixture.h"
#include "components/data/memory/InstMemArraySetAt.h"
#include "model/MemBlock.h"

#include <cstring>

namespace {

using namespace qmtest;

constexpr short kWaveArray = 537, kCreate = 344;

class WaveArrayTest : public AdaptiveFixture {
protected:
    // Links what the tests vary: input 0 the slot count, 3 the slot index, 6 the mono switch.
    // Inputs 1, 2 and 5 are triggered to resize, to empty a slot and to store. Sinks watch output
    // 0, the waves, and output 1, the frame counts.
    WaveArrayTest()
    {
        waves = Add(kWaveArray);
        slots = IntSource(0);
        index = IntSource(3);
        mono = Source(ctBoolean);
        Link(mono, 0, waves, 6);
        changed = Sink(waves, 0);
        frames = Sink(waves, 1);
    }
    CSource* IntSource(int input)
    {
        CSource* source = Source(ctInt);
        Link(source, 0, waves, input);
        return source;
    }
    // A creator holding the floats with the channels, linked as the wave.
    void Wave(const std::vector<float>& values, bool stereo)
    {
        // The earlier wave is unlinked first, so that one creator at a time feeds input 4. It is
        // not destroyed.
        if (waves->GetInput(4)->HasLinks())
            Unlink(waves->GetInput(4)->GetLink(0));
        CInst* create = Add(kCreate);
        CSource* size = Source(ctInt);
        size->i = static_cast<int>(values.size() * 4);
        Link(size, 0, create, 0);
        CSource* channels = Source(ctBoolean);
        channels->b = stereo;
        Link(channels, 0, create, 3);
        create->L2R_TriggerId(Id(), 1);
        std::memcpy(create->R2L_GetMem(Id(), 0)->GetData(), values.data(), values.size() * 4);
        // Linked once the floats are in place, so the array does not see an unfinished wave.
        Link(create, 0, waves, 4);
    }
    void Resize(int count)
    {
        // Setting the count does nothing until input 1 is triggered. Store and SetMono follow the
        // same pattern with inputs 5 and 6.
        slots->i = count;
        waves->L2R_TriggerId(Id(), 1);
    }
    void Store(int at)
    {
        index->i = at;
        waves->L2R_TriggerId(Id(), 5);
    }
    void SetMono(bool value)
    {
        mono->b = value;
        waves->L2R_TriggerId(Id(), 6);
    }
    // An empty slot gives null, while an index beyond the slots throws from at(). FloatsOf must
    // therefore be used on filled slots.
    const CMemBlock* Slot(std::size_t at) { return waves->R2L_GetMemArray(Id(), 0)->at(at); }
    std::vector<float> FloatsOf(std::size_t at)
    {
        const CMemBlock* block = Slot(at);
        return std::vector<float>(block->GetFloats(), block->GetFloats() + block->GetSize() / 4);
    }
    IntArray Frames() { return *waves->R2L_GetIntArray(Id(), 1); }

    CInst* waves = nullptr;
    CSource* slots = nullptr;
    CSource* index = nullptr;
    CSource* mono = nullptr;
    CSink* changed = nullptr;
    CSink* frames = nullptr;
};

TEST_F(WaveArrayTest, StoredWavesTakeTheArraysMode)
{
    EXPECT_EQ(waves->R2L_GetString(Id(), 0), CString("Empty wave array"));
    // Output 2 gives the channels of the mode: a new array is stereo.
    EXPECT_EQ(waves->R2L_GetInt(Id(), 2), 2);
    SetMono(true);
    EXPECT_EQ(waves->R2L_GetInt(Id(), 2), 1);
    Resize(2);

    // 800 bytes of stereo: 100 frames, averaged into 400 bytes of mono.
    std::vector<float> stereo;
    for (int k = 0; k < 100; ++k) {
        stereo.push_back(static_cast<float>(k));
        stereo.push_back(static_cast<float>(k) + 1.0f);
    }
    Wave(stereo, true);
    // Earlier triggers are forgotten, so the counts below belong to the store alone.
    changed->triggers.clear();
    frames->triggers.clear();
    Store(1);
    ASSERT_NE(Slot(1), nullptr);
    EXPECT_EQ(Slot(1)->GetSize(), 400);
    EXPECT_EQ(Slot(1)->GetChannels(), 1);
    // Frame 0 is the pair 0 and 1, with mean 0.5. Frame 99 is the pair 99 and 100, with mean 99.5.
    EXPECT_EQ(FloatsOf(1)[0], 0.5f);
    EXPECT_EQ(FloatsOf(1)[99], 99.5f);
    EXPECT_EQ(Frames(), (IntArray{0, 100}));
    EXPECT_EQ(changed->triggers.size(), 1u);
    EXPECT_EQ(frames->triggers.size(), 1u);

    // Switched to stereo: each mono value twice, the frames as they were.
    SetMono(false);
    // 100 frames of two floats take 800 bytes. The size doubles while the frame count stays, since
    // a frame covers both channels.
    EXPECT_EQ(Slot(1)->GetSize(), 800);
    EXPECT_EQ(Slot(1)->GetChannels(), 2);
    EXPECT_EQ(FloatsOf(1)[0], 0.5f);
    EXPECT_EQ(FloatsOf(1)[1], 0.5f);
    EXPECT_EQ(FloatsOf(1)[199], 99.5f);
    EXPECT_EQ(Frames(), (IntArray{0, 100}));
    EXPECT_EQ(Slot(0), nullptr);

    // A mono wave stored into the stereo array is doubled.
    Wave({1, 2}, false);
    Store(0);
    EXPECT_EQ(FloatsOf(0), (std::vector<float>{1, 1, 2, 2}));
    EXPECT_EQ(Frames(), (IntArray{2, 100}));

    // Out of range, or without a wave, nothing happens.
    changed->triggers.clear();
    // With two slots, 2 is the first index past the end.
    Store(2);
    Store(-1);
    Unlink(waves->GetInput(4)->GetLink(0));
    Store(0);
    EXPECT_TRUE(changed->triggers.empty());
    // The same mode again does nothing.
    SetMono(false);
    // Switching to the mode already in use sends no trigger, as the slots need no conversion.
    EXPECT_TRUE(changed->triggers.empty());
}

TEST_F(WaveArrayTest, AnEmptyMiddleSlotStaysEmptyThroughModeSwitches)
{
    Resize(3);
    Wave({1, 2, 3, 4}, true);
    Store(0);
    Store(2);
    SetMono(true);
    EXPECT_NE(Slot(0), nullptr);
    EXPECT_EQ(Slot(1), nullptr);
    // The frames (1, 2) and (3, 4) become their means, 1.5 and 3.5. The way back to stereo can
    // only double these, so the original sides are lost.
    EXPECT_EQ(FloatsOf(2), (std::vector<float>{1.5f, 3.5f}));
    SetMono(false);
    EXPECT_EQ(Slot(1), nullptr);
    EXPECT_EQ(FloatsOf(2), (std::vector<float>{1.5f, 1.5f, 3.5f, 3.5f}));
    EXPECT_EQ(Frames(), (IntArray{2, 0, 2}));
    EXPECT_EQ(
        waves->R2L_GetString(Id(), 0),
        CString("3 Waves\r\nindex\tbytes\tsamples\tchannels\r\n0\t\t16\t2\t2\r\n1\t\t<empty>\r\n2\t\t16\t2\t2\r\n"));

    index->i = 0;
    // Input 2 empties the slot at the index. The slot itself stays, with 0 frames, and the others
    // do not move up.
    waves->L2R_TriggerId(Id(), 2);
    EXPECT_EQ(Slot(0), nullptr);
    EXPECT_EQ(Frames(), (IntArray{0, 0, 2}));
}

TEST_F(WaveArrayTest, ShrinkingDestroysTheCutSlotsAfterAnnouncing)
{
    struct Watch : IMemBlockReferrer {
        // Notes how many triggers each of the two outputs has sent at the moment a block ends,
        // which shows the order of announcing and destroying.
        void OnMemBlockReleased(CMemBlock*) override { seen.emplace_back(outputs[0]->size(), outputs[1]->size()); }
        const std::vector<std::pair<int, short>>* outputs[2] = {};
        std::vector<std::pair<std::size_t, std::size_t>> seen;
    } watch;
    watch.outputs[0] = &changed->triggers;
    watch.outputs[1] = &frames->triggers;
    Resize(3);
    Wave({1, 2}, true);
    Store(1);
    Store(2);
    // The slots are handed out as const here, but signing on as a referrer changes the block.
    const_cast<CMemBlock*>(Slot(1))->AddReferrer(&watch);
    const_cast<CMemBlock*>(Slot(2))->AddReferrer(&watch);
    changed->triggers.clear();
    frames->triggers.clear();
    Resize(1);
    EXPECT_EQ(waves->R2L_GetMemArray(Id(), 0)->size(), 1u);
    EXPECT_EQ(Frames(), IntArray{0});
    // One entry per cut block, slots 1 and 2. Both saw one trigger on each output, so listeners
    // could turn to the shortened array while the old blocks still existed.
    const std::vector<std::pair<std::size_t, std::size_t>> afterBoth{{1, 1}, {1, 1}};
    EXPECT_EQ(watch.seen, afterBoth);

    // A negative count acts as 0 and leaves an array without slots.
    Resize(-2);
    EXPECT_TRUE(waves->R2L_GetMemArray(Id(), 0)->empty());
    EXPECT_TRUE(Frames().empty());
}

TEST_F(WaveArrayTest, SlotsRoundTripThroughTheFile)
{
    Resize(3);
    Wave({1, 2, 3, 4}, true);
    Store(0);
    Store(2);
    // Saved in mono mode, so the file has to carry a mode other than the one a new array starts
    // with.
    SetMono(true);
    const std::vector<BYTE> saved = SaveDataOf(*waves);
    CInst* loaded = LoadInto(kWaveArray, saved, 130);
    EXPECT_EQ(loaded->R2L_GetInt(Id(), 2), 1);
    const MemArray& blocks = *loaded->R2L_GetMemArray(Id(), 0);
    ASSERT_EQ(blocks.size(), 3u);
    // The empty middle slot is kept in the file. Without it, the wave of slot 2 would come back in
    // slot 1.
    EXPECT_EQ(blocks[1], nullptr);
    ASSERT_NE(blocks[2], nullptr);
    EXPECT_EQ(std::vector<float>(blocks[2]->GetFloats(), blocks[2]->GetFloats() + 2), (std::vector<float>{1.5f, 3.5f}));
    EXPECT_EQ(blocks[2]->GetChannels(), 1);
    EXPECT_EQ(*loaded->R2L_GetIntArray(Id(), 1), (IntArray{2, 0, 2}));
    // Saving the loaded array gives the same bytes again, so nothing is lost or added on the way.
    EXPECT_EQ(SaveDataOf(*loaded), saved);

    // Version 87 computes the frames from the float count and the mode;
    // version 84 has no mode (stereo).
    auto field = [](std::vector<BYTE>& bytes, auto value) {
        BYTE raw[4];
        std::memcpy(raw, &value, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
    };
    std::vector<BYTE> older;
    field(older, 1); // mode
    field(older, 1); // one slot
    field(older, 2); // two floats
    field(older, 5.0f);
    field(older, 6.0f);
    // Mode 1 is mono, so two floats are 2 frames.
    EXPECT_EQ(*LoadInto(kWaveArray, older, 87)->R2L_GetIntArray(Id(), 1), IntArray{2});
    // Dropping the first 4 bytes removes the mode. Read as stereo, the same two floats make a
    // single frame.
    const std::vector<BYTE> oldest(older.begin() + 4, older.end());
    CInst* stereo = LoadInto(kWaveArray, oldest, 84);
    EXPECT_EQ(stereo->R2L_GetInt(Id(), 2), 2);
    EXPECT_EQ(*stereo->R2L_GetIntArray(Id(), 1), IntArray{1});
    EXPECT_EQ(stereo->R2L_GetMemArray(Id(), 0)->at(0)->GetChannels(), 2);
}

} // namespace
