#include "components/media/SfzParser.h"

#include "components/data/paths/ParsePath.h"
#include "engine/FileUtils.h"
#include "platform/File.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace sfz {

namespace {

const std::string kLineEnd = "\r\n";

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

bool IsHeader(const std::string& token)
{
    return token == "<region>" || token == "<group>";
}

// Leading white space, an optional sign and digits; 0 without digits, held
// within the 32-bit range.
int IntegerOf(const std::string& text)
{
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

std::string Upper(std::string text)
{
    for (char& ch : text)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

// The tokens of the text: spaces and tabs separate (two in a row make an
// empty token), and each line end is a "\r\n" token.
std::vector<std::string> Tokenize(const std::string& text)
{
    std::vector<std::string> tokens;
    std::string token;
    auto finish = [&] {
        tokens.push_back(Trimmed(token));
        token.clear();
    };
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char ch = text[k];
        if (ch == ' ' || ch == '\t') {
            finish();
        } else if (ch == '\r' || ch == '\n') {
            if (ch == '\r' && k + 1 < text.size() && text[k + 1] == '\n')
                ++k;
            finish();
            tokens.push_back(kLineEnd);
        } else {
            token += ch;
        }
    }
    if (!token.empty())
        finish();
    return tokens;
}

std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
           | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

CString MebibytesOf(unsigned bytes)
{
    return CString(std::to_string(bytes >> 20).c_str()) + " MiB";
}

} // namespace

void CSfzParser::Reset(const CString& folder)
{
    m_folder = folder;
    m_tokens.clear();
    m_next = 0;
    m_group = SfzRegion();
    m_regions.clear();
    m_error.Empty();
    m_missingSamples.clear();
    m_missingSampleCount = 0;
    m_textBytes = 0;
    m_includes = 0;
    m_sampleLoops.clear();
}

bool CSfzParser::Fail(const CString& error)
{
    m_error = error;
    m_regions.clear();
    return false;
}

// Reads the text of the instrument or of an include within what is left of
// the text bound; false with the reason ("what" names the file's role).
bool CSfzParser::ReadText(const CString& path, CString& text, const char* what)
{
    TextFileError error = TextFileError::None;
    if (ReadTextFile(path, text, kMaxTextBytes - m_textBytes, &error)) {
        m_textBytes += static_cast<unsigned>(text.GetLength());
        return true;
    }
    const CString quoted = CString(what) + " \"" + path + "\"";
    switch (error) {
    case TextFileError::NotRegularFile: return Fail(quoted + " is not a regular file");
    case TextFileError::TooLong:
        return Fail(quoted + " is too long: an instrument, its includes and all, holds at most "
                    + MebibytesOf(kMaxTextBytes) + " of text");
    default: return Fail("cannot open " + quoted);
    }
}

ParseStatus CSfzParser::ParseFile(const CString& path)
{
    Reset(CParsePath(path.GetString()).GetFolder());
    CString text;
    if (!ReadText(path, text, "the instrument"))
        return ParseStatus::NotOpened;
    std::vector<std::string> includes = {CParsePath::Canonicalize(path).GetString()};
    if (!AppendTokens(text, includes, 0))
        return ParseStatus::IncludeFailed;
    return ParseText() ? ParseStatus::Loaded : ParseStatus::TooManyRegions;
}

ParseStatus CSfzParser::ParseString(const CString& text, const CString& folder)
{
    Reset(folder);
    if (static_cast<unsigned>(text.GetLength()) > kMaxTextBytes) {
        Fail("the instrument's text is longer than " + MebibytesOf(kMaxTextBytes));
        return ParseStatus::NotOpened;
    }
    m_textBytes = static_cast<unsigned>(text.GetLength());
    std::vector<std::string> includes;
    if (!AppendTokens(text, includes, 0))
        return ParseStatus::IncludeFailed;
    return ParseText() ? ParseStatus::Loaded : ParseStatus::TooManyRegions;
}

// The file's tokens in place of its #include; includes holds the files
// being read, outermost first, so that a file that includes itself, at any
// depth, is found.
bool CSfzParser::AppendFile(const CString& path, std::vector<std::string>& includes, int depth)
{
    const std::string canonical = CParsePath::Canonicalize(path).GetString();
    if (std::find(includes.begin(), includes.end(), canonical) != includes.end())
        return Fail("circular #include of \"" + path + "\"");
    if (depth > kMaxIncludeDepth)
        return Fail("#include nested deeper than 16 files at \"" + path + "\"");
    if (++m_includes > kMaxIncludes)
        return Fail("more than 1024 #include lines, at \"" + path + "\"");
    CString text;
    if (!ReadText(path, text, "the #include file"))
        return false;
    includes.push_back(canonical);
    const bool ok = AppendTokens(text, includes, depth);
    includes.pop_back();
    return ok;
}

bool CSfzParser::AppendTokens(const CString& text, std::vector<std::string>& includes, int depth)
{
    std::vector<std::string> tokens = Tokenize(text.GetString());
    bool comment = false;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        std::string& token = tokens[k];
        if (token == kLineEnd)
            comment = false;
        else if (!comment && StartsWith(token, "//"))
            comment = true;
        if (comment || token != "#include") {
            m_tokens.push_back(std::move(token));
            continue;
        }
        // The quoted file name, spaces and all, up to the line end.
        std::string name;
        while (k + 1 < tokens.size() && tokens[k + 1] != kLineEnd) {
            name += (name.empty() ? "" : " ") + tokens[++k];
            if (name.size() > 1 && name.front() == '"' && name.back() == '"')
                break;
        }
        name = Trimmed(name);
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = name.substr(1, name.size() - 2);
        if (name.empty())
            return Fail("#include without a file name");
        if (!AppendFile(ResolveSamplePath(name), includes, depth + 1))
            return false;
    }
    return true;
}

bool CSfzParser::ParseText()
{
    bool comment = false;
    while (m_next < m_tokens.size()) {
        const std::string token = m_tokens[m_next++];
        if (token == kLineEnd) {
            comment = false;
        } else if (comment) {
            continue;
        } else if (token == "<region>") {
            SfzRegion region = m_group;
            ParseHeaderBody(region);
            if (!region.empty) {
                if (m_regions.size() == kMaxRegions)
                    return Fail("more than 65536 regions");
                m_regions.push_back(std::move(region));
            }
        } else if (token == "<group>") {
            ParseHeaderBody(m_group);
        } else if (StartsWith(token, "//")) {
            comment = true;
        }
    }
    return true;
}

void CSfzParser::ParseHeaderBody(SfzRegion& record)
{
    bool comment = false;
    while (m_next < m_tokens.size()) {
        const std::string& token = m_tokens[m_next];
        if (!comment && IsHeader(token))
            return; // the header stays for the caller
        const std::string taken = m_tokens[m_next++];
        if (taken == kLineEnd)
            comment = false;
        else if (comment)
            continue;
        else if (StartsWith(taken, "//"))
            comment = true;
        else if (taken.find('=') != std::string::npos)
            ApplyOpcodeToken(taken, record);
    }
}

void CSfzParser::ApplyOpcodeToken(const std::string& token, SfzRegion& record)
{
    const std::size_t equals = token.find('=');
    const std::string key = token.substr(0, equals);
    std::string value = token.substr(equals + 1);
    if (key == "sample") {
        // A file name with spaces comes in several tokens: they are joined
        // until one ends the name, but never past the line, the next
        // opcode, header or comment, so a name without ".wav" takes nothing
        // of what follows it.
        // ".wav" holds no space, so only the token just added can end it.
        bool ended = Upper(value).find(".WAV") != std::string::npos;
        while (!ended && m_next < m_tokens.size()) {
            const std::string& next = m_tokens[m_next];
            if (next == kLineEnd || next.find('=') != std::string::npos || StartsWith(next, "<")
                || StartsWith(next, "//"))
                break;
            value += ' ';
            value += next;
            ended = Upper(next).find(".WAV") != std::string::npos;
            ++m_next;
        }
    }
    ApplyOpcode(key, value, record);
}

void CSfzParser::ApplyOpcode(const std::string& key, const std::string& value, SfzRegion& record)
{
    if (key == "sample") {
        ApplySample(value, record);
        return;
    }
    if (key == "key") {
        const int note = NoteValue(value.c_str());
        record.ints[kLoKey] = record.ints[kHiKey] = record.ints[kPitchKeyCenter] = note;
        record.empty = false;
        return;
    }
    if (key == "loop_mode") {
        constexpr std::pair<const char*, int> kModes[] = {
            {"one_shot", kOneShot}, {"loop_continuous", kContinuous}, {"loop_sustain", kSustain}};
        for (const auto& [name, mode] : kModes)
            if (value == name)
                record.ints[kLoopMode] = mode;
        record.empty = false;
        return;
    }
    if (key == "count") {
        record.ints[kLoopCount] = IntegerOf(value);
        record.ints[kLoopMode] = kOneShot;
        record.empty = false;
        return;
    }
    for (std::size_t k = 0; k < kIntFields.size(); ++k) {
        const IntFieldRow& row = kIntFields[k];
        if (row.opcode && key == row.opcode) {
            record.ints[k] = row.kind == IntValue::Note ? NoteValue(value.c_str()) : IntegerOf(value);
            record.empty = false;
            return;
        }
    }
    for (std::size_t k = 0; k < kFloatFields.size(); ++k) {
        if (key == kFloatFields[k].name) {
            record.floats[k] = static_cast<float>(std::strtod(value.c_str(), nullptr));
            record.empty = false;
            return;
        }
    }
}

// Each sample is looked at once per parse, however many regions name it.
void CSfzParser::ApplySample(const std::string& value, SfzRegion& record)
{
    record.sample = ResolveSamplePath(value);
    record.empty = false;
    auto [at, first] = m_sampleLoops.try_emplace(record.sample);
    SampleLoop& loop = at->second;
    if (first) {
        // A name too long for the file system is a missing sample, not an
        // error of the instrument.
        std::error_code error;
        loop.exists = std::filesystem::exists(record.sample.GetString(), error);
        loop.found = loop.exists && ReadSampleLoop(record.sample, loop.start, loop.end);
    }
    if (!loop.exists) {
        if (m_missingSampleCount++ < kMaxReportedSamples)
            m_missingSamples.push_back(record.sample);
    } else if (loop.found) {
        if (record.ints[kLoopStart] == 0)
            record.ints[kLoopStart] = loop.start;
        if (record.ints[kLoopEnd] == 0)
            record.ints[kLoopEnd] = loop.end;
        record.ints[kLoopMode] = kContinuous;
    }
}

// A relative name is taken from the instrument's folder; backslashes, as
// files written on other systems have them, are folder separators.
CString CSfzParser::ResolveSamplePath(const std::string& value) const
{
    std::string name = value;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (!name.empty() && name.front() == '/')
        return CParsePath::Canonicalize(name.c_str());
    return CParsePath::Canonicalize(m_folder + name.c_str());
}

int CSfzParser::NoteValue(const CString& text)
{
    const int number = IntegerOf(text.GetString());
    if (number != 0)
        return number;
    const std::string name = Trimmed(text.GetString()).substr(0, 3);
    if (name.size() < 2)
        return 0;
    // C D E F G A B, upper or lower case.
    constexpr int kNotes[] = {9, 11, 0, 2, 4, 5, 7};
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    int note = letter >= 'a' && letter <= 'g' ? kNotes[letter - 'a'] : 0;
    auto octave = [](char ch, int sign) { return ch >= '0' && ch <= '8' ? 12 * (sign * (ch - '0') + 1) : 0; };
    if (name[1] == '#')
        ++note;
    else if (name[1] == 'b')
        --note;
    else if (name[1] == '-')
        return note + (name.size() > 2 ? octave(name[2], -1) : 0);
    else
        note += octave(name[1], 1);
    if (name.size() > 2)
        note += octave(name[2], 1);
    return note;
}

bool CSfzParser::ReadSampleLoop(const CString& path, int& start, int& end)
{
    CFile file;
    if (!file.Open(path.GetString(),
                   CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary | CFile::regularFileOnly))
        return false;
    try {
        std::uint8_t header[12];
        if (file.Read(header, 12) != 12 || std::memcmp(header, "RIFF", 4) != 0
            || std::memcmp(header + 8, "WAVE", 4) != 0)
            return false;
        // 64-bit offsets: a chunk size near 4 GB cannot wrap the walk back.
        // The walk ends at the end of the file and after the first chunks.
        const std::uint64_t walkEnd = std::min(std::uint64_t{U32(header + 4)} + 8, file.GetLength());
        bool found = false;
        int chunks = 0;
        for (std::uint64_t at = 12; at < walkEnd && chunks++ < kMaxSampleChunks;) {
            file.Seek(static_cast<LONGLONG>(at), CFile::begin);
            std::uint8_t chunk[8];
            if (file.Read(chunk, 8) != 8)
                break;
            const std::uint32_t size = U32(chunk + 4);
            // The loop count is 28 bytes into the chunk, the first loop
            // record (cue id, type, start, end, fraction, plays) at 36.
            std::uint8_t smpl[36 + 24];
            if (!found && std::memcmp(chunk, "smpl", 4) == 0 && file.Read(smpl, sizeof smpl) == sizeof smpl
                && U32(smpl + 28) >= 1) {
                start = static_cast<int>(U32(smpl + 36 + 8));
                end = static_cast<int>(U32(smpl + 36 + 12)) + 1;
                found = true;
            }
            at += 8 + std::uint64_t{size} + (size & 1u);
        }
        return found;
    } catch (const CFileException&) {
        return false;
    }
}

} // namespace sfz
