#pragma once

// Files for the tool tests: Standard MIDI Files written out byte by byte (so
// that tests read files made without the library under test) and a
// temporary folder per test.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

class SmfTrack {
public:
    // One event after delta ticks; data is written as given (running status
    // and meta events included).
    SmfTrack& Event(std::uint32_t delta, std::initializer_list<std::uint8_t> data)
    {
        std::vector<std::uint8_t> vlq{static_cast<std::uint8_t>(delta & 0x7F)};
        for (delta >>= 7; delta != 0; delta >>= 7)
            vlq.insert(vlq.begin(), static_cast<std::uint8_t>(0x80 | (delta & 0x7F)));
        bytes.insert(bytes.end(), vlq.begin(), vlq.end());
        bytes.insert(bytes.end(), data);
        return *this;
    }
    SmfTrack& End() { return Event(0, {0xFF, 0x2F, 0x00}); }

    std::vector<std::uint8_t> bytes;
};

inline void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline std::vector<std::uint8_t> SmfFile(std::uint16_t format, std::uint16_t ticksPerQuarter,
                                         const std::vector<SmfTrack>& tracks)
{
    std::vector<std::uint8_t> out{'M', 'T', 'h', 'd'};
    PutBigEndian(out, 6, 4);
    PutBigEndian(out, format, 2);
    PutBigEndian(out, static_cast<std::uint32_t>(tracks.size()), 2);
    PutBigEndian(out, ticksPerQuarter, 2);
    for (const SmfTrack& track : tracks) {
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        PutBigEndian(out, static_cast<std::uint32_t>(track.bytes.size()), 4);
        out.insert(out.end(), track.bytes.begin(), track.bytes.end());
    }
    return out;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A temporary folder per test, removed with the object.
class TempFolder {
public:
    TempFolder()
        : path(std::filesystem::temp_directory_path()
               / ("qm-tools-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++)))
    {
        std::filesystem::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }

    std::filesystem::path path;

private:
    static int& counter()
    {
        static int n = 0;
        return n;
    }
};

// The whole file as bytes; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ShellResult {
    int status;
    std::string out;
    std::string err;
};

// Runs command in a shell; its output and errors pass through files in folder.
inline ShellResult RunShell(const std::string& command, const TempFolder& folder)
{
    const std::string out = folder / "stdout", err = folder / "stderr";
    const int raw = std::system((command + " >" + out + " 2>" + err).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadWholeFile(out), ReadWholeFile(err)};
}
