#pragma once

// The channel messages of a Standard MIDI File (read with libsmf), merged
// from all tracks in time order, with their times in seconds from the
// file's own tempo map.

#include <cstddef>
#include <string>
#include <vector>

struct CMidiFileEvent {
    double seconds;
    unsigned char bytes[3]; // status and up to two data bytes, the rest 0
};

class CMidiFile {
public:
    // Throws CHostError when the file cannot be read as a Standard MIDI File.
    static std::vector<CMidiFileEvent> Read(const std::string& path);
    // The same for the bytes of a file; name stands for it in the errors.
    // A file whose chunks do not all fit in it (a file cut short), or whose
    // tracks hold events that do not fit in them or that the format does
    // not allow, is an error before libsmf sees it: libsmf copies a track
    // by the length its chunk gives, past the end of what it was handed,
    // and aborts on some malformed events.
    static std::vector<CMidiFileEvent> Parse(const unsigned char* bytes, std::size_t size, const std::string& name);
};
