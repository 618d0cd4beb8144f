// The event list handed across the interface: a record whose pointer array
// is as long as its events, in the order they were added.
#include "platform/vst/VstEventBlock.h"

#include <gtest/gtest.h>

namespace {

TEST(VstEventBlock, RecordPointsAtTheEventsInOrder)
{
    // One block serves every round, and the counts rise to 5 and then fall to 3, so a record still
    // holding the size or pointers of an earlier round would fail.
    VstEventBlock block;
    for (std::size_t count : {0u, 1u, 2u, 5u, 3u}) {
        SCOPED_TRACE(count);
        block.Clear();
        for (std::size_t i = 0; i < count; ++i) {
            const auto note = static_cast<unsigned char>(60 + i);
            // Every event gets values of its own, such as 20 frames and note 62 for i = 2, so a
            // swapped or repeated pointer shows.
            block.Add(VstEventBlock::MakeMidiEvent(static_cast<VstInt32>(10 * i), 0x90, note, 100));
        }
        VstEvents* events = block.Events();
        // Must stop the test on a mismatch, because the loop below reads that many pointers.
        ASSERT_EQ(events->numEvents, static_cast<VstInt32>(count));
        EXPECT_EQ(events->reserved, 0);
        for (std::size_t i = 0; i < count; ++i) {
            auto* e = reinterpret_cast<VstMidiEvent*>(events->events[i]);
            EXPECT_EQ(e->deltaFrames, static_cast<VstInt32>(10 * i));
            EXPECT_EQ(e->midiData[1], static_cast<char>(60 + i));
        }
    }
}

TEST(VstEventBlock, MidiEventHasTheInterfaceHead)
{
    const VstMidiEvent e = VstEventBlock::MakeMidiEvent(17, 0xB2, 120, 0);
    EXPECT_EQ(e.type, kVstMidiType);
    EXPECT_EQ(e.byteSize, 24);
    EXPECT_EQ(e.deltaFrames, 17);
    EXPECT_EQ(e.flags, 0);
    EXPECT_EQ(e.noteLength, 0);
    EXPECT_EQ(e.noteOffset, 0);
    // Read back as unsigned, since 0xB2 turns negative where char is signed.
    EXPECT_EQ(static_cast<unsigned char>(e.midiData[0]), 0xB2);
    EXPECT_EQ(e.midiData[1], 120);
    EXPECT_EQ(e.midiData[2], 0);
    EXPECT_EQ(e.midiData[3], 0);
    EXPECT_EQ(e.detune, 0);
    EXPECT_EQ(e.noteOffVelocity, 0);
}

} // namespace
