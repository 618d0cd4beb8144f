#pragma once

// The channel messages of a Standard MIDI File (format 0 or 1, timed in
// ticks per quarter note), merged from all tracks in time order, with their
// times in seconds from the file's own tempo map. Meta events, system
// exclusive and anything after a track's End of Track event are read past.
//
// The reader is linear in the file's size (the merge adds a logarithm of
// the track count) and holds at most kMaxFileBytes of file and
// kMaxMessages messages; times are counted in 64 bits, so delta times may
// add up to any length a file can hold.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CMidiFileEvent {
    double seconds;
    unsigned char bytes[3]; // status and up to two data bytes, the rest 0
};

class CMidiFile {
public:
    // The largest file read, and the most channel messages taken from the
    // tracks a file announces: beyond them a file is an error.
    static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{256} << 20;
    static constexpr std::size_t kMaxMessages = 10'000'000;

    // Throws CHostError when the file cannot be read as a Standard MIDI File.
    static std::vector<CMidiFileEvent> Read(const std::string& path);
    // The same for the bytes of a file; name stands for it in the errors.
    // A file whose chunks do not all fit in it (a file cut short), that
    // holds chunks other than tracks, or whose tracks hold events that do
    // not fit in them, that the format does not allow or that qmhost does
    // not read (escape events), or that lack their End of Track event, is
    // an error, with the byte where the problem lies.
    static std::vector<CMidiFileEvent> Parse(const unsigned char* bytes, std::size_t size, const std::string& name);
};
