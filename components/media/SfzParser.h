#pragma once

// Reads an SFZ instrument file into regions. The text is cut into tokens at
// spaces and tabs; every line end (CR LF, LF or CR) is a token of its own,
// "\r\n", which ends a "//" comment. "<group>" opcodes apply to one group
// record that later groups change further; each "<region>" starts from a
// copy of it and is kept once it has a recognised opcode. Other headers and
// unknown opcodes are skipped. `#include "file"` puts the tokens of another
// file (relative to the instrument's folder) in its place. A region without
// loop points takes them from the "smpl" chunk of its WAV sample.

#include "components/media/SfzRegion.h"

#include <cstddef>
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

    // Reads the file; on any status but Loaded the regions stay empty.
    ParseStatus ParseFile(const CString& path);
    // The same for text already read, with the folder its samples and
    // includes are taken from (ending in a separator, or empty).
    ParseStatus ParseString(const CString& text, const CString& folder);

    const std::vector<SfzRegion>& GetRegions() const { return m_regions; }
    const SfzRegion& GetGroup() const { return m_group; }
    // Why the last parse failed, and the samples that could not be opened.
    const CString& GetError() const { return m_error; }
    const std::vector<CString>& GetMissingSamples() const { return m_missingSamples; }

    // A note number from a number or a note name ("C4" 60, "A4" 69, "C#4"
    // and "Db4" 61, "C-1" 0).
    static int NoteValue(const CString& text);
    // The first loop of the WAV file's "smpl" chunk as first sample and
    // last sample + 1; false without one.
    static bool ReadSampleLoop(const CString& path, int& start, int& end);

private:
    void Reset(const CString& folder);
    bool AppendTokens(const CString& text, std::vector<std::string>& includes, int depth);
    bool AppendFile(const CString& path, std::vector<std::string>& includes, int depth);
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
};

} // namespace sfz
