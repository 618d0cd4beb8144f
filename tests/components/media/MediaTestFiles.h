#pragma once

// Files for the audio file and SFZ tests: WAV files built byte by byte,
// files made by sox, lame and mpg123 in a temporary folder, and the float
// samples those tools decode, as the independent reference.

#include "../../support/ScopedXdgFolders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace qmtest {

using Bytes = std::vector<std::uint8_t>;

// Appends the bytes (resize and copy: gcc 12 warns wrongly about insert here).
inline void AppendBytes(Bytes& out, const Bytes& bytes)
{
    if (bytes.empty())
        return;
    const std::size_t at = out.size();
    out.resize(at + bytes.size());
    std::memcpy(out.data() + at, bytes.data(), bytes.size());
}

inline void Append32(Bytes& out, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

inline void Append16(Bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void AppendText(Bytes& out, const char* text)
{
    AppendBytes(out, Bytes(text, text + 4));
}

// A chunk: id, size (the payload's unless given), payload, pad byte.
inline Bytes Chunk(const char* id, const Bytes& payload, std::int64_t statedSize = -1)
{
    Bytes out;
    AppendText(out, id);
    Append32(out, statedSize < 0 ? static_cast<std::uint32_t>(payload.size()) : static_cast<std::uint32_t>(statedSize));
    AppendBytes(out, payload);
    if (payload.size() % 2 != 0)
        out.push_back(0);
    return out;
}

inline Bytes FormatPayload(int tag, int channels, int rate, int bits, int blockAlign = -1)
{
    Bytes out;
    const int align = blockAlign < 0 ? channels * (bits / 8) : blockAlign;
    Append16(out, static_cast<std::uint32_t>(tag));
    Append16(out, static_cast<std::uint32_t>(channels));
    Append32(out, static_cast<std::uint32_t>(rate));
    Append32(out, static_cast<std::uint32_t>(rate * align));
    Append16(out, static_cast<std::uint32_t>(align));
    Append16(out, static_cast<std::uint32_t>(bits));
    return out;
}

// "RIFF" <size> "WAVE" and the chunks; the RIFF size is the true one
// unless given.
inline Bytes Riff(std::initializer_list<Bytes> chunks, std::int64_t statedSize = -1)
{
    Bytes body;
    AppendText(body, "WAVE");
    for (const Bytes& chunk : chunks)
        AppendBytes(body, chunk);
    Bytes out;
    AppendText(out, "RIFF");
    Append32(out, statedSize < 0 ? static_cast<std::uint32_t>(body.size()) : static_cast<std::uint32_t>(statedSize));
    AppendBytes(out, body);
    return out;
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool HaveTool(const char* name)
{
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs the shell command; its standard output.
inline std::string RunTool(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0) << command;
    }
    return out;
}

// The raw 32-bit floats (or 16-bit integers) a tool wrote to a file.
template <class T>
std::vector<T> ValuesOf(const std::string& path)
{
    const Bytes bytes = ReadFile(path);
    std::vector<T> values(bytes.size() / sizeof(T));
    if (!values.empty())
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

} // namespace qmtest
