#pragma once

// Reads an SFZ instrument file into regions. The text is cut into tokens at
// spaces and tabs; every line end (CR LF, LF or CR) is a token of its own,
// "\r\n", which ends a "//" comment. "<group>" opcodes apply to one group
// record that later groups change further; each "<region>" starts from a
// copy of it and is kept once it has a recognised opcode. Other headers and
// unknown opcodes are skipped. `#include "file"` puts the tokens of another
// file (relative to the instrument's folder) in its place. A region without
// loop points takes them from the "smpl" chunk of its WAV sample. The text,
// the includes and the samples looked at are bounded (the limits below), so
// that a hostile instrument ends with a reason.

#include "components/media/SfzRegion.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sfz {

enum class ParseStatus { Loaded = 0, NotOpened = 1, TooManyRegions = 2, IncludeFailed = 3 };

class CSfzParser {
public:
    // Instruments with more regions than this are refused whole.
    static constexpr std::size_t kMaxRegions = 65536;
    // Files included inside included files, at most this deep.
    static constexpr int kMaxIncludeDepth = 16;
    // At most this many #include lines are followed in one instrument (a
    // file included twice counts twice), so that a fan-out of includes
    // cannot multiply the text.
    static constexpr int kMaxIncludes = 1024;
    // The instrument's file and all it includes hold at most this much text
    // together; only regular files are read (never a FIFO or a device).
    static constexpr unsigned kMaxTextBytes = 4u << 20;
    // Samples that cannot be opened are each reported up to this many; the
    // rest are counted.
    static constexpr std::size_t kMaxReportedSamples = 16;
    // A sample's "smpl" chunk is looked for among its first chunks only.
    static constexpr int kMaxSampleChunks = 1024;

    // Reads the file; on any status but Loaded the regions stay empty.
    ParseStatus ParseFile(const CString& path);
    // The same for text already read, with the folder its samples and
    // includes are taken from (ending in a separator, or empty).
    ParseStatus ParseString(const CString& text, const CString& folder);

    const std::vector<SfzRegion>& GetRegions() const { return m_regions; }
    const SfzRegion& GetGroup() const { return m_group; }
    // Why the last parse failed, and the samples that could not be opened.
    const CString& GetError() const { return m_error; }
    // The first kMaxReportedSamples of them; GetMissingSampleCount counts all.
    const std::vector<CString>& GetMissingSamples() const { return m_missingSamples; }
    std::size_t GetMissingSampleCount() const { return m_missingSampleCount; }

    // A note number from a number or a note name ("C4" 60, "A4" 69, "C#4"
    // and "Db4" 61, "C-1" 0).
    static int NoteValue(const CString& text);
    // The first loop of the WAV file's "smpl" chunk as first sample and
    // last sample + 1; false without one.
    static bool ReadSampleLoop(const CString& path, int& start, int& end);

private:
    void Reset(const CString& folder);
    bool ReadText(const CString& path, CString& text, const char* what);
    bool AppendTokens(const CString& text, std::vector<std::string>& includes, int depth);
    bool AppendFile(const CString& path, std::vector<std::string>& includes, int depth);
    void ApplySample(const std::string& value, SfzRegion& record);
    bool ParseText();
    void ParseHeaderBody(SfzRegion& record);
    void ApplyOpcodeToken(const std::string& token, SfzRegion& record);
    void ApplyOpcode(const std::string& key, const std::string& value, SfzRegion& record);
    CString ResolveSamplePath(const std::string& value) const;
    bool Fail(const CString& error);

    CString m_folder;
    std::vector<std::string> m_tokens;
    std::size_t m_next = 0; // the first token not yet taken
    SfzRegion m_group;
    std::vector<SfzRegion> m_regions;
    CString m_error;
    std::vector<CString> m_missingSamples;
    std::size_t m_missingSampleCount = 0;
    unsigned m_textBytes = 0; // read so far, includes and all
    int m_includes = 0;       // #include lines followed so far
    // Each sample's loop, read once per parse: whether it exists, whether
    // it has a loop, and the loop.
    struct SampleLoop {
        bool exists = false;
        bool found = false;
        int start = 0, end = 0;
    };
    std::map<CString, SampleLoop> m_sampleLoops;
};

} // namespace sfz
