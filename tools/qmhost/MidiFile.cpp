#include "tools/qmhost/MidiFile.h"

#include "tools/qmhost/HostError.h"

#include <smf.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace {

constexpr std::size_t kChunkHeader = 8; // four-letter type, 32-bit big-endian length

std::uint32_t BigEndian32(const unsigned char* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// What keeps the bytes from being a whole Standard MIDI File's chunks, or
// empty when every chunk, the header "MThd" first, lies inside them.
std::string ChunkProblem(const unsigned char* bytes, std::size_t size)
{
    if (size < kChunkHeader || std::memcmp(bytes, "MThd", 4) != 0)
        return "not a Standard MIDI File";
    std::size_t at = 0;
    for (int chunk = 1; at < size; ++chunk) {
        const std::size_t left = size - at;
        if (left < kChunkHeader)
            return "cut short: the file ends inside the header of chunk " + std::to_string(chunk);
        const std::uint32_t length = BigEndian32(bytes + at + 4);
        if (length > left - kChunkHeader)
            return "cut short: chunk " + std::to_string(chunk) + " (at byte " + std::to_string(at) + ") says "
                   + std::to_string(length) + " bytes follow, the file has " + std::to_string(left - kChunkHeader);
        at += kChunkHeader + length;
    }
    return {};
}

} // namespace

std::vector<CMidiFileEvent> CMidiFile::Read(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw CHostError("cannot read " + path + ": no such file");
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw CHostError("cannot read " + path + ": it cannot be opened");
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return Parse(bytes.data(), bytes.size(), path);
}

std::vector<CMidiFileEvent> CMidiFile::Parse(const unsigned char* bytes, std::size_t size, const std::string& name)
{
    if (const std::string problem = ChunkProblem(bytes, size); !problem.empty())
        throw CHostError("cannot read " + name + ": " + problem);
    if (size > static_cast<std::size_t>(INT_MAX))
        throw CHostError("cannot read " + name + ": larger than 2 GiB");
    std::unique_ptr<smf_t, decltype(&smf_delete)> smf(smf_load_from_memory(bytes, static_cast<int>(size)), &smf_delete);
    if (!smf)
        throw CHostError("cannot read " + name + ": not a Standard MIDI File");

    std::vector<CMidiFileEvent> events;
    while (smf_event_t* event = smf_get_next_event(smf.get())) {
        // Channel messages only: meta events, system exclusive and system
        // messages carry nothing a VST 2 MIDI event holds.
        const int length = event->midi_buffer_length;
        if (length < 1 || length > 3 || event->midi_buffer == nullptr)
            continue;
        const unsigned char status = event->midi_buffer[0];
        if (status < 0x80 || status >= 0xF0)
            continue;
        CMidiFileEvent e{event->time_seconds, {status, 0, 0}};
        for (int i = 1; i < length; ++i)
            e.bytes[i] = event->midi_buffer[i];
        events.push_back(e);
    }
    return events;
}
