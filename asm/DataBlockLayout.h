#pragma once

// The fixed layout at the start of every sound process's data block. It is
// shared with generated code and with user assembly, which address these
// fields by number (and the channel fields by the names of the built-in
// constants), so no offset here may ever move.
//
// Every value is a group of four lanes, one per voice channel: 16 bytes of
// 32-bit floats, integers or masks (a mask lane is all bits set for true),
// or 32 bytes of doubles. Everything is 16-byte aligned, so generated code
// may use aligned SSE loads and stores on any value.

namespace DataBlock {

constexpr int ZeroArea = 0;           // never written: unlinked stream inputs read zeros here
constexpr int ChannelGate = 4112;     // masks: set while the lane's voice is held (poly only)
constexpr int ChannelTrigger = 4128;  // floats: 1 at voice start, +1 per retrigger, 0 when done
constexpr int SamplePosition = 4144;  // ints: output sample index at the latest voice event
constexpr int FramePosition = 4160;   // lane 0: the engine's frame position (mono only)
constexpr int ChannelMask = 4176;     // masks: lanes that carry a sounding voice
constexpr int ChannelGlobalId = 4192; // floats: serial number of the lane's voice, all bits when none
constexpr int OneFloats = 4208;       // four floats 1.0, set when the block is made: the link converters' ones
constexpr int OneDoubles = 4224;      // two doubles 1.0, the same for double lanes
constexpr int IsPolyProcess = 4240;   // masks: all bits set in poly blocks, 0 in the mono block
constexpr int VoiceFrequency = 4256;  // floats: note frequency / (sample rate / 2)
constexpr int VoiceNote = 4272;       // floats: note number
constexpr int VoiceVelocity = 4288;   // floats: velocity / 127
constexpr int VoiceTag = 4304;        // floats: the voice's tag value
constexpr int VoiceChannel = 4320;    // floats: lane + 4 x the process's index in its list
constexpr int ProbeOffset = 4336;     // int: data offset of the probed value
constexpr int ProbePrecision = 4340;  // int: 1 when the probed value is double precision
constexpr int ProbeIndex = 4344;      // int: -1 until the first sample, then history index 0..255
constexpr int Unused2 = 4348;
constexpr int ProbeMinimum = 4352;   // lane-wise minimum: 16 bytes of floats or 32 of doubles
constexpr int ProbeMaximum = 4384;   // lane-wise maximum, same form
constexpr int ProbeHistory = 4416;   // 256 entries of 16 (float) or 32 (double) bytes
constexpr int ComponentData = 12608; // stream outputs, variables and combine slots from here on

struct Field {
    int offset;
    int bytes;
    const char* name;
};

// One row per field, in block order; the check below keeps it gap-free.
constexpr Field Layout[] = {
    {ZeroArea, 4112, "zero area"},
    {ChannelGate, 16, "gate"},
    {ChannelTrigger, 16, "trigger"},
    {SamplePosition, 16, "sample position"},
    {FramePosition, 16, "frame position"},
    {ChannelMask, 16, "channel mask"},
    {ChannelGlobalId, 16, "global id"},
    {OneFloats, 16, "float ones"},
    {OneDoubles, 16, "double ones"},
    {IsPolyProcess, 16, "is-poly"},
    {VoiceFrequency, 16, "voice frequency"},
    {VoiceNote, 16, "voice note"},
    {VoiceVelocity, 16, "voice velocity"},
    {VoiceTag, 16, "voice tag"},
    {VoiceChannel, 16, "voice channel"},
    {ProbeOffset, 4, "probe offset"},
    {ProbePrecision, 4, "probe precision"},
    {ProbeIndex, 4, "probe index"},
    {Unused2, 4, "not used"},
    {ProbeMinimum, 32, "probe minimum"},
    {ProbeMaximum, 32, "probe maximum"},
    {ProbeHistory, 8192, "probe history"},
};

constexpr bool IsContiguous()
{
    int next = 0;
    for (const Field& field : Layout) {
        if (field.offset != next)
            return false;
        next = field.offset + field.bytes;
    }
    return next == ComponentData;
}
static_assert(IsContiguous(), "the fixed fields must tile the block up to the component data");
static_assert(ComponentData % 16 == 0, "component data starts 16-byte aligned");

} // namespace DataBlock
