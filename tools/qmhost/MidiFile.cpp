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

constexpr std::size_t kChunkHeader = 8;    // four-letter type, 32-bit big-endian length
constexpr std::uint32_t kHeaderLength = 6; // format, track count, division: 16 bits each

std::uint32_t BigEndian32(const unsigned char* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// A track's events, walked as the file format defines them, to find what
// libsmf cannot take: it reads past a track whose last event is cut off,
// and it aborts on running status after a system exclusive or meta event
// (which cancel it), on a track without its End of Track event and on
// escape events. Each problem is described with its byte in the file.
class TrackWalk {
public:
    TrackWalk(const unsigned char* bytes, std::size_t begin, std::size_t end) : m_bytes(bytes), m_at(begin), m_end(end)
    {}

    std::string Problem()
    {
        int status = kNoStatus;
        while (m_at < m_end) {
            if (!Length(nullptr))
                return Where("an event's time longer than 4 bytes or past the track's end");
            if (m_at == m_end)
                return Where("a time without its event at the track's end");
            const std::size_t eventAt = m_at;
            if (m_bytes[m_at] >= 0x80)
                status = m_bytes[m_at++];
            else if (status == kNoStatus)
                return Where(eventAt, "a data byte without a status byte before it");
            if (status < 0xF0) {
                const int dataBytes = (status & 0xE0) == 0xC0 ? 1 : 2; // program change and channel pressure: 1
                for (int i = 0; i < dataBytes; ++i, ++m_at)
                    if (m_at >= m_end || m_bytes[m_at] >= 0x80)
                        return Where(eventAt, "a channel message cut short");
                continue;
            }
            if (status == 0xFF && m_at++ >= m_end)
                return Where(eventAt, "a meta event cut short");
            // libsmf aborts on every escape event (0xF7), though the format allows them.
            if (status == 0xF7)
                return Where(eventAt, "an escape event (status 247), which qmhost cannot read");
            if (status != 0xF0 && status != 0xFF)
                return Where(eventAt, "status byte " + std::to_string(status) + ", which a file cannot hold");
            const bool endOfTrack = status == 0xFF && m_bytes[m_at - 1] == 0x2F;
            std::size_t length = 0;
            if (!Length(&length) || length > m_end - m_at)
                return Where(eventAt, "an event longer than what is left of the track");
            m_at += length;
            // What follows the end of the track is not read.
            if (endOfTrack)
                return {};
            status = kNoStatus; // system exclusive and meta events cancel running status
        }
        // libsmf reads on until it finds the end.
        return Where("no End of Track event");
    }

private:
    static constexpr int kNoStatus = -1;

    // Reads a variable-length quantity (at most 4 bytes) inside the track.
    bool Length(std::size_t* value)
    {
        std::size_t v = 0;
        for (int i = 0; i < 4 && m_at < m_end; ++i) {
            const unsigned char byte = m_bytes[m_at++];
            v = v << 7 | (byte & 0x7F);
            if (byte < 0x80) {
                if (value)
                    *value = v;
                return true;
            }
        }
        return false;
    }
    std::string Where(const std::string& what) const { return Where(m_at, what); }
    static std::string Where(std::size_t at, const std::string& what)
    {
        return what + " (at byte " + std::to_string(at) + ")";
    }

    const unsigned char* m_bytes;
    std::size_t m_at;
    std::size_t m_end;
};

// What keeps the bytes from being a whole Standard MIDI File, or empty when
// every chunk, the header "MThd" first, lies inside them and every track's
// events inside their track.
std::string FileProblem(const unsigned char* bytes, std::size_t size)
{
    if (size < kChunkHeader || std::memcmp(bytes, "MThd", 4) != 0)
        return "not a Standard MIDI File";
    std::size_t at = 0;
    unsigned tracks = 0;
    for (int chunk = 1; at < size; ++chunk) {
        const std::size_t left = size - at;
        if (left < kChunkHeader)
            return "cut short: the file ends inside the header of chunk " + std::to_string(chunk);
        const std::uint32_t length = BigEndian32(bytes + at + 4);
        if (length > left - kChunkHeader)
            return "cut short: chunk " + std::to_string(chunk) + " (at byte " + std::to_string(at) + ") says "
                   + std::to_string(length) + " bytes follow, the file has " + std::to_string(left - kChunkHeader);
        if (chunk == 1 && length < kHeaderLength)
            return "not a Standard MIDI File";
        // The format lets readers skip chunks of other types; libsmf fails on
        // them and then writes into the track it has freed.
        if (chunk > 1 && std::memcmp(bytes + at, "MTrk", 4) != 0)
            return "chunk " + std::to_string(chunk) + " (at byte " + std::to_string(at)
                   + ") is not a track, which qmhost cannot read";
        if (chunk > 1) {
            ++tracks;
            const std::string problem = TrackWalk(bytes, at + kChunkHeader, at + kChunkHeader + length).Problem();
            if (!problem.empty())
                return "damaged track in chunk " + std::to_string(chunk) + ": " + problem;
        }
        at += kChunkHeader + length;
    }
    // The same happens when the tracks run out early.
    const unsigned announced = unsigned{bytes[10]} << 8 | bytes[11];
    if (tracks < announced)
        return "cut short: the header announces " + std::to_string(announced) + " tracks, the file holds "
               + std::to_string(tracks);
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
    if (const std::string problem = FileProblem(bytes, size); !problem.empty())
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
