/*
 * Splits a path text into drive, folder, title, extension and argument text, and joins these
 * pieces again. Parse does the cutting and turns the folder's separators into "/". Folder parts
 * and arguments are derived later by SplitFolders and ParseArguments, which GetFolderPart and
 * GetArgument call on demand; a filled vector means the work is done, so Parse has to empty both.
 * MakeAbsolute puts a canonical base in front of the rebuilt path, and Canonicalize works on the
 * text it is given without touching the object.
 */
#include "components/data/paths/ParsePath.h"

#include <algorithm>

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string TrimLeft(const std::string& text)
{
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    return text.substr(first);
}

std::string Trim(const std::string& text)
{
    std::string trimmed = TrimLeft(text);
    while (!trimmed.empty() && IsBlank(trimmed.back()))
        trimmed.pop_back();
    return trimmed;
}

// The first space outside quotes, or npos.
size_t ArgumentsSpace(const std::string& text)
{
    // Each quote flips the state, so for "a b" -x, quotes included, the space at index 2 is passed
    // over and 5 is returned. A quote left open hides the spaces after it, and the result is npos.
    bool quoted = false;
    for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '"')
            quoted = !quoted;
        else if (text[k] == ' ' && !quoted)
            return k;
    }
    return std::string::npos;
}

// Every separator as ours.
std::string Separated(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', CParsePath::kSeparator);
    return text;
}

// The folder gains a separator unless it is empty or already ends in one.
void EndWithSeparator(std::string& folder)
{
    // An empty folder stays empty because a lone separator would turn it into the root.
    if (!folder.empty() && !IsSeparator(folder.back()))
        folder += CParsePath::kSeparator;
}

} // namespace

CParsePath::CParsePath(LPCSTR text, bool folderMode, bool withArguments)
{
    Parse(text, folderMode, withArguments);
}

void CParsePath::Parse(LPCSTR text, bool folderMode, bool withArguments)
{
    m_text = CString(text);
    // The vectors must be emptied here: SplitFolders and ParseArguments return at once when theirs
    // holds something and would keep the pieces of the previous text.
    m_extension = CString();
    m_folderParts.clear();
    m_arguments.clear();
    m_relative = false;

    std::string path = m_text.GetString();
    if (withArguments) {
        // Cutting at the space leaves a.txt as the path and "/x 1" as the argument text of "a.txt
        // /x 1"; the space itself belongs to neither.
        const size_t space = ArgumentsSpace(path);
        m_argumentText = space == std::string::npos ? CString() : CString(path.substr(space + 1));
        if (space != std::string::npos)
            path.erase(space);
    }
    // Enclosing quotes can be recognised only after the arguments are cut off, since before that
    // the closing quote need not be the last character. The size test keeps a single quote from
    // counting as both ends.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    if (path.empty())
        return;

    // Drive; directory up to its last separator; the name; the extension
    // from the last dot of the name, where leading dots belong to the name
    // (".config" is a title without extension).
    const size_t driveLength = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    const size_t lastSeparator = path.find_last_of("/\\");
    // Without a separator behind the drive the name starts right after the drive, so C:x.txt has
    // the name x.txt and an empty folder. For C:\a\b.tar.gz the last separator is at 4, the name
    // starts at 5, and the last dot gives the title b.tar and the extension gz.
    const size_t nameStart =
        lastSeparator == std::string::npos || lastSeparator < driveLength ? driveLength : lastSeparator + 1;
    const std::string name = path.substr(nameStart);
    const size_t firstNonDot = name.find_first_not_of('.');
    const size_t lastDot = name.rfind('.');
    const size_t splitAt = firstNonDot != std::string::npos && lastDot != std::string::npos && lastDot > firstNonDot
                               ? lastDot
                               : name.size();
    m_drive = CString(path.substr(0, driveLength));
    std::string folder = Separated(path.substr(driveLength, nameStart - driveLength));
    m_relative = !folder.empty() && folder.front() != kSeparator;

    // The name becomes one more folder: a/b gives "a/", then "a/b", then "a/b/". The closing
    // separator matters to SplitFolders, which takes a part only where a separator follows it.
    if (folderMode) {
        EndWithSeparator(folder);
        folder += Separated(name);
        EndWithSeparator(folder);
        m_title = CString();
    } else {
        m_title = CString(name.substr(0, splitAt));
    }
    m_folder = CString(folder);
    // The piece from splitAt on still begins with its dot; the dot is removed here, and
    // GetExtensionWithDot puts one back when the name is rebuilt.
    if (!m_title.IsEmpty()) {
        std::string extension = name.substr(splitAt);
        extension.erase(std::remove(extension.begin(), extension.end(), '.'), extension.end());
        m_extension = CString(extension);
    }
}

// The rebuilt form has "/" between folders and no enclosing quotes; the unchanged form is the text
// exactly as Parse received it.
CString CParsePath::GetPath(bool withArguments, bool unchanged)
{
    CString path = unchanged ? m_text : GetFolder() + GetFileName();
    if (withArguments)
        path += GetArgument(-1, false);
    return path;
}

CString CParsePath::GetExtensionWithDot() const
{
    return m_extension.IsEmpty() ? CString() : CString(".") + m_extension;
}

CString CParsePath::GetFolderPart(int index)
{
    if (index < 0)
        return m_folder;
    SplitFolders();
    return index < static_cast<int>(m_folderParts.size()) ? m_folderParts[static_cast<size_t>(index)] : CString();
}

void CParsePath::SplitFolders()
{
    if (m_folder.IsEmpty() || !m_folderParts.empty())
        return;
    const std::string folder = m_folder.GetString();
    // A rooted folder skips its root; a network path both of its separators.
    size_t position = 0;
    // The folder //host/share/ without a drive starts at 2 and gives host and share; /a/b/ starts
    // at 1 and gives a and b. Starting at 0 would put an empty part in front.
    if (!m_relative)
        position = folder.size() >= 2 && IsSeparator(folder[1]) && m_drive.IsEmpty() ? 2 : 1;
    for (size_t next; (next = folder.find(kSeparator, position)) != std::string::npos; position = next + 1)
        m_folderParts.emplace_back(folder.substr(position, next - position));
}

CString CParsePath::MakeAbsolute(const CString& base)
{
    if (!m_relative || base.IsEmpty())
        return CString();
    // The base may shrink to nothing, as "." does, and then there is nothing to attach the path
    // to. Only the base is canonicalized: /a/./b with ../c.txt gives /a/b/../c.txt.
    std::string absolute = Canonicalize(base).GetString();
    if (absolute.empty())
        return CString();
    EndWithSeparator(absolute);
    return CString(absolute) + GetPath(false, false);
}

CString CParsePath::Canonicalize(const CString& path)
{
    const std::string text = Separated(path.GetString());
    std::string prefix;
    size_t position = 0;
    if (text.size() >= 2 && text[1] == ':') {
        prefix = text.substr(0, 2);
        position = 2;
    }
    // The root stays: one separator, or the two of a network path.
    const bool network = prefix.empty() && text.size() >= 2 && text[0] == kSeparator && text[1] == kSeparator;
    if (network || (position < text.size() && text[position] == kSeparator)) {
        prefix.append(network ? 2 : 1, kSeparator);
        position += network ? 2 : 1;
    }
    std::vector<std::string> segments;
    // A text without a final separator ends its last segment at text.size(), and the next
    // position, one past that, stops the loop. Doubled separators give empty segments, which are
    // dropped.
    for (size_t next = position; position <= text.size(); position = next + 1) {
        next = text.find(kSeparator, position);
        if (next == std::string::npos)
            next = text.size();
        const std::string segment = text.substr(position, next - position);
        if (segment == ".." && !segments.empty())
            segments.pop_back();
        else if (!segment.empty() && segment != "." && segment != "..")
            segments.push_back(segment);
    }
    std::string canonical = prefix;
    for (size_t k = 0; k < segments.size(); ++k)
        canonical += (k ? std::string(1, kSeparator) : std::string()) + segments[k];
    // With no segments left the prefix alone is the answer; adding a separator would turn "/" into
    // "//".
    if (!segments.empty() && IsSeparator(text.back()))
        canonical += kSeparator;
    return CString(canonical);
}

CString CParsePath::GetArgument(int index, bool name)
{
    if (index < 0) {
        if (m_argumentText.IsEmpty() && !m_arguments.empty()) {
            std::string rebuilt;
            for (const CArgument& argument : m_arguments)
                rebuilt += argument.Format().GetString();
            m_argumentText = CString(TrimLeft(rebuilt));
        }
        return m_argumentText;
    }
    ParseArguments();
    if (index >= static_cast<int>(m_arguments.size()))
        return CString();
    const CArgument& argument = m_arguments[static_cast<size_t>(index)];
    return name ? argument.m_name : argument.m_value;
}

void CParsePath::ParseArguments()
{
    if (m_argumentText.IsEmpty() || !m_arguments.empty())
        return;
    // The added space ends the last token, so the loop needs no special case for it.
    std::string work = Trim(m_argumentText.GetString()) + " ";
    CArgument pending;
    std::string pendingName;
    // Stores the waiting name with the current value and clears both, so that neither leaks into
    // the next argument.
    auto finish = [&] {
        pending.SetName(CString(pendingName));
        m_arguments.push_back(pending);
        pendingName.clear();
        pending.m_value = CString();
    };
    // The working text is work from begin on; every pass moves begin past
    // the space or quote it found, so parsing stays linear in the text.
    size_t begin = 0;
    for (size_t found; (found = work.find_first_of(" \"", begin)) != std::string::npos;) {
        size_t cut = found + 1;
        if (work[found] == ' ') {
            // A switch waits in pendingName for its value. In /a /b 1 the second switch finds /a
            // still waiting and stores it without a value, then 1 completes b. An unquoted -5
            // counts as a switch too, while a quoted one is taken as a value.
            if (work[begin] == '/' || work[begin] == '-') {
                if (!pendingName.empty())
                    finish();
                pendingName = work.substr(begin, found - begin);
            } else {
                pending.m_value = CString(work.substr(begin, found - begin));
            }
        } else {
            const size_t closing = work.find('"', found + 1);
            // An unclosed quote ends the parse and its text is left out; a switch still waiting is
            // stored after the loop.
            if (closing == std::string::npos)
                break;
            pending.m_value = CString(work.substr(found + 1, closing - found - 1));
            cut = closing + 1;
        }
        if (!pending.m_value.IsEmpty())
            finish();
        begin = cut;
        while (begin < work.size() && IsBlank(work[begin]))
            ++begin;
    }
    if (!pendingName.empty())
        finish();
}

void CParsePath::CArgument::SetName(const CString& text)
{
    std::string name = text.GetString();
    // Removes the character wherever it stands and tells whether there was one. A name without "/"
    // or "-" leaves m_switch as it was.
    const auto strip = [&name](char c) {
        const size_t before = name.size();
        name.erase(std::remove(name.begin(), name.end(), c), name.end());
        return name.size() != before;
    };
    if (strip('/'))
        m_switch = '/';
    if (strip('-'))
        m_switch = '-';
    strip(' ');
    m_name = CString(name);
}

CString CParsePath::CArgument::Format() const
{
    // Built by concatenation: names and values are user text.
    std::string text;
    if (!m_name.IsEmpty())
        text += std::string(" ") + static_cast<char>(m_switch) + m_name.GetString();
    // Values with a space need the quotes because ParseArguments ends an unquoted value at the
    // first space.
    if (!m_value.IsEmpty()) {
        const std::string value = m_value.GetString();
        text += value.find(' ') != std::string::npos ? " \"" + value + "\"" : " " + value;
    }
    return CString(text);
}
