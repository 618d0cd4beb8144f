#pragma once

// The channel messages of a Standard MIDI File (read with libsmf), merged
// from all tracks in time order, with their times in seconds from the
// file's own tempo map.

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
};
