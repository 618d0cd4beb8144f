#include "tools/qmhost/MidiFile.h"

#include "tools/qmhost/HostError.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace {

constexpr std::size_t kChunkHeader = 8;    // four-letter type, 32-bit big-endian length
constexpr std::uint32_t kHeaderLength = 6; // format, track count, division: 16 bits each
constexpr int kMetaEvent = 0xFF;
constexpr int kSystemExclusive = 0xF0;
constexpr int kEscape = 0xF7;
constexpr int kEndOfTrack = 0x2F;      // meta event types
constexpr int kTempo = 0x51;           // three bytes: microseconds per quarter note
constexpr int kTimeSignature = 0x58;   // four bytes
constexpr long kDefaultTempo = 500000; // until the first tempo event: 120 quarter notes a minute

std::uint32_t BigEndian32(const unsigned char* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

unsigned BigEndian16(const unsigned char* p)
{
    return unsigned{p[0]} << 8 | p[1];
}

// One event of a track.
struct TrackEvent {
    std::uint64_t ticks = 0; // from the track's start; 4-byte delta times cannot carry it past 64 bits
    int status = 0;          // a channel message's status, kSystemExclusive or kMetaEvent
    int type = 0;            // a meta event's
    // A channel message's data bytes, or the bytes that a system exclusive
    // or meta event's length counts.
    const unsigned char* data = nullptr;
    std::size_t length = 0;

    bool IsChannelMessage() const { return status < kSystemExclusive; }
    bool IsMeta(int metaType) const { return status == kMetaEvent && type == metaType; }
};

// A track's events, walked as the file format defines them. The walk ends
// at the End of Track event (what follows it is not read) or at the first
// event that does not fit in the track, that the format does not allow or
// that qmhost does not read; Problem() then describes it with its byte in
// the file.
class TrackWalk {
public:
    enum class Step { Event, End, Problem };

    TrackWalk(const unsigned char* bytes, std::size_t begin, std::size_t end) : m_bytes(bytes), m_at(begin), m_end(end)
    {}

    Step Next();
    const TrackEvent& Event() const { return m_event; }
    const std::string& Problem() const { return m_problem; }

private:
    static constexpr int kNoStatus = -1;

    // Reads a variable-length quantity (at most 4 bytes) inside the track.
    bool Quantity(std::uint32_t& value);
    Step Fail(std::size_t at, const std::string& what)
    {
        m_problem = what + " (at byte " + std::to_string(at) + ")";
        return Step::Problem;
    }

    const unsigned char* m_bytes;
    std::size_t m_at;
    std::size_t m_end;
    int m_status = kNoStatus; // the running status
    TrackEvent m_event;
    std::string m_problem;
};

TrackWalk::Step TrackWalk::Next()
{
    if (m_at == m_end)
        return Fail(m_at, "no End of Track event");
    std::uint32_t delta = 0;
    if (!Quantity(delta))
        return Fail(m_at, "an event's time longer than 4 bytes or past the track's end");
    if (m_at == m_end)
        return Fail(m_at, "a time without its event at the track's end");
    m_event.ticks += delta;
    const std::size_t eventAt = m_at;
    if (m_bytes[m_at] >= 0x80)
        m_status = m_bytes[m_at++];
    else if (m_status == kNoStatus)
        return Fail(eventAt, "a data byte without a status byte before it");
    m_event.status = m_status;

    if (m_status < kSystemExclusive) {
        const std::size_t dataBytes = (m_status & 0xE0) == 0xC0 ? 1 : 2; // program change and channel pressure: 1
        m_event.data = m_bytes + m_at;
        m_event.length = dataBytes;
        for (std::size_t i = 0; i < dataBytes; ++i, ++m_at)
            if (m_at >= m_end || m_bytes[m_at] >= 0x80)
                return Fail(eventAt, "a channel message cut short");
        return Step::Event;
    }
    if (m_status == kMetaEvent) {
        if (m_at == m_end)
            return Fail(eventAt, "a meta event cut short");
        m_event.type = m_bytes[m_at++];
    }
    // Escape events carry system messages or pieces of system exclusive,
    // nothing a render passes on.
    if (m_status == kEscape)
        return Fail(eventAt, "an escape event (status 247), which qmhost cannot read");
    if (m_status != kSystemExclusive && m_status != kMetaEvent)
        return Fail(eventAt, "status byte " + std::to_string(m_status) + ", which a file cannot hold");
    std::uint32_t length = 0;
    if (!Quantity(length) || length > m_end - m_at)
        return Fail(eventAt, "an event longer than what is left of the track");
    m_event.data = m_bytes + m_at;
    m_event.length = length;
    m_at += length;
    if (m_event.IsMeta(kEndOfTrack))
        return Step::End;
    m_status = kNoStatus; // system exclusive and meta events cancel running status
    return Step::Event;
}

bool TrackWalk::Quantity(std::uint32_t& value)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4 && m_at < m_end; ++i) {
        const unsigned char byte = m_bytes[m_at++];
        v = v << 7 | (byte & 0x7Fu);
        if (byte < 0x80) {
            value = v;
            return true;
        }
    }
    return false;
}

// A file's header and the events of the tracks it announces, found by one
// walk over every chunk.
struct FileLayout {
    std::string problem; // what keeps the bytes from being a whole file; empty when none does
    std::uint32_t headerLength = 0;
    unsigned format = 0;
    unsigned division = 0;
    std::vector<std::pair<std::size_t, std::size_t>> tracks; // where each track's events begin and end
    std::size_t messages = 0;                                // channel messages in them
};

// Every chunk, the header "MThd" first, must lie inside the bytes and every
// track's events inside their track, those of tracks past the number the
// header announces too, though they are not read. The format lets readers
// skip chunks of other types; qmhost refuses them.
FileLayout Layout(const unsigned char* bytes, std::size_t size)
{
    FileLayout layout;
    const auto fail = [&layout](std::string problem) {
        layout.problem = std::move(problem);
        return layout;
    };
    if (size < kChunkHeader || std::memcmp(bytes, "MThd", 4) != 0)
        return fail("not a Standard MIDI File");
    std::size_t at = 0;
    unsigned announced = 0;
    unsigned tracks = 0;
    for (int chunk = 1; at < size; ++chunk) {
        const std::size_t left = size - at;
        if (left < kChunkHeader)
            return fail("cut short: the file ends inside the header of chunk " + std::to_string(chunk));
        const std::uint32_t length = BigEndian32(bytes + at + 4);
        if (length > left - kChunkHeader)
            return fail("cut short: chunk " + std::to_string(chunk) + " (at byte " + std::to_string(at) + ") says "
                        + std::to_string(length) + " bytes follow, the file has "
                        + std::to_string(left - kChunkHeader));
        const std::size_t begin = at + kChunkHeader, end = begin + length;
        at = end;
        if (chunk == 1) {
            if (length < kHeaderLength)
                return fail("not a Standard MIDI File");
            layout.headerLength = length;
            layout.format = BigEndian16(bytes + begin);
            announced = BigEndian16(bytes + begin + 2);
            layout.division = BigEndian16(bytes + begin + 4);
            continue;
        }
        if (std::memcmp(bytes + begin - kChunkHeader, "MTrk", 4) != 0)
            return fail("chunk " + std::to_string(chunk) + " (at byte " + std::to_string(begin - kChunkHeader)
                        + ") is not a track, which qmhost cannot read");
        const bool read = ++tracks <= announced;
        TrackWalk walk(bytes, begin, end);
        TrackWalk::Step step;
        while ((step = walk.Next()) == TrackWalk::Step::Event)
            if (read && walk.Event().IsChannelMessage())
                ++layout.messages;
        if (step == TrackWalk::Step::Problem)
            return fail("damaged track in chunk " + std::to_string(chunk) + ": " + walk.Problem());
        if (read)
            layout.tracks.emplace_back(begin, end);
    }
    if (tracks < announced)
        return fail("cut short: the header announces " + std::to_string(announced) + " tracks, the file holds "
                    + std::to_string(tracks));
    return layout;
}

// The header's fields as qmhost reads them: format 0 or 1, at least one
// track, and time counted in ticks per quarter note (not in frames of a
// time code, whose first division byte is negative).
bool Readable(const FileLayout& layout)
{
    return layout.headerLength == kHeaderLength && layout.format <= 1 && !layout.tracks.empty() && layout.division > 0
           && layout.division < 0x8000;
}

// The tempo map as far as the merge has come: the segment that starts at
// the last tempo change or time signature. A time signature starts a
// segment of the same tempo; times after it count from its time in seconds.
// Times are computed in the x87's extended precision and rounded to double
// once, so that an event that falls exactly between two samples keeps the
// sample that qmhost has always given it.
class TempoMap {
public:
    explicit TempoMap(unsigned division) : m_division(division) {}

    // At or after the segment's start.
    double Seconds(std::uint64_t ticks) const
    {
        const long double perTick = m_tempo / (static_cast<long double>(m_division) * 1000000.0L);
        return static_cast<double>(m_seconds + static_cast<long double>(ticks - m_ticks) * perTick);
    }
    // A segment from ticks on, unless one starts there; tempo 0 keeps the tempo.
    void Start(std::uint64_t ticks, long tempo)
    {
        if (ticks != m_ticks) {
            m_seconds = Seconds(ticks);
            m_ticks = ticks;
        }
        if (tempo > 0)
            m_tempo = tempo;
    }

private:
    unsigned m_division;
    std::uint64_t m_ticks = 0;
    double m_seconds = 0.0;
    long m_tempo = kDefaultTempo; // microseconds per quarter note
};

// The tracks walked together: the earliest waiting event first, of events
// at the same tick the one in the earlier track first, a track's own in its
// order. A heap of the tracks keeps each step logarithmic in their number.
std::vector<CMidiFileEvent> Merge(const unsigned char* bytes, const FileLayout& layout)
{
    std::vector<TrackWalk> walks;
    walks.reserve(layout.tracks.size());
    std::vector<std::size_t> waiting; // tracks with an event, in a heap with the earliest event on top
    for (const auto& [begin, end] : layout.tracks) {
        walks.emplace_back(bytes, begin, end);
        if (walks.back().Next() == TrackWalk::Step::Event)
            waiting.push_back(walks.size() - 1);
    }
    const auto later = [&walks](std::size_t a, std::size_t b) {
        const std::uint64_t ta = walks[a].Event().ticks, tb = walks[b].Event().ticks;
        return ta != tb ? ta > tb : a > b;
    };
    std::make_heap(waiting.begin(), waiting.end(), later);

    TempoMap tempo(layout.division);
    std::vector<CMidiFileEvent> events;
    events.reserve(layout.messages);
    while (!waiting.empty()) {
        std::pop_heap(waiting.begin(), waiting.end(), later);
        TrackWalk& walk = walks[waiting.back()];
        const TrackEvent& e = walk.Event();
        if (e.IsChannelMessage()) {
            events.push_back({tempo.Seconds(e.ticks),
                              {static_cast<unsigned char>(e.status), e.data[0],
                               e.length > 1 ? e.data[1] : static_cast<unsigned char>(0)}});
        } else if (e.IsMeta(kTempo) && e.length >= 3) {
            // A tempo of 0 is no tempo.
            if (const long t = long{e.data[0]} << 16 | e.data[1] << 8 | e.data[2]; t > 0)
                tempo.Start(e.ticks, t);
        } else if (e.IsMeta(kTimeSignature) && e.length >= 4) {
            tempo.Start(e.ticks, 0);
        }
        if (walk.Next() == TrackWalk::Step::Event)
            std::push_heap(waiting.begin(), waiting.end(), later);
        else
            waiting.pop_back();
    }
    return events;
}

std::string TooLarge(std::uintmax_t size)
{
    return std::to_string(size) + " bytes, more than the " + std::to_string(CMidiFile::kMaxFileBytes) + " qmhost reads";
}

} // namespace

std::vector<CMidiFileEvent> CMidiFile::Read(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw CHostError("cannot read " + path + ": no such file");
    if (const std::uintmax_t size = std::filesystem::file_size(path, error); !error && size > kMaxFileBytes)
        throw CHostError("cannot read " + path + ": " + TooLarge(size));
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw CHostError("cannot read " + path + ": it cannot be opened");
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return Parse(bytes.data(), bytes.size(), path);
}

std::vector<CMidiFileEvent> CMidiFile::Parse(const unsigned char* bytes, std::size_t size, const std::string& name)
{
    if (size > kMaxFileBytes)
        throw CHostError("cannot read " + name + ": " + TooLarge(size));
    const FileLayout layout = Layout(bytes, size);
    if (!layout.problem.empty())
        throw CHostError("cannot read " + name + ": " + layout.problem);
    if (!Readable(layout))
        throw CHostError("cannot read " + name + ": not a Standard MIDI File");
    if (layout.messages > kMaxMessages)
        throw CHostError("cannot read " + name + ": its tracks hold " + std::to_string(layout.messages)
                         + " channel messages, more than the " + std::to_string(kMaxMessages) + " qmhost reads");
    return Merge(bytes, layout);
}
