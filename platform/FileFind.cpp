/*
 * Reads a whole folder at once, keeps the entries whose names match, and then steps through that
 * stored list. Names are converted from UTF-8 to Windows-1252 before matching, and the folder part
 * goes the other way before it is opened. FindFile leaves no entry current, so FindNextFile must
 * run before the getters have anything to give.
 */
#include "platform/FileFind.h"

#include "platform/Cp1252.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

char Folded(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Some file systems report no entry type, and a link's own type says nothing of its target. Both
// are looked up with fstatat64, which follows links, so a link to a folder counts as a folder and
// a broken link does not.
bool IsFolder(int folder, const char* name, unsigned char type)
{
    if (type == DT_DIR)
        return true;
    if (type != DT_UNKNOWN && type != DT_LNK)
        return false;
    struct stat64 status {};
    return fstatat64(folder, name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

bool MatchesWildcard(const char* name, const char* pattern)
{
    if (std::strcmp(pattern, "*.*") == 0)
        return true;
    // Greedy matching that returns to the last star: at most
    // length(name) x length(pattern) steps, without recursion.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && Folded(*pattern) == Folded(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            // The last star takes one character more and matching restarts behind it. With "*ab"
            // on "abab" the first "ab" uses up the pattern too early, so the star grows until it
            // covers "ab" and the second pair matches.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

bool CFileFind::FindFile(LPCSTR pattern, DWORD /*unused*/)
{
    Close();
    const CString text = pattern && *pattern ? CString(pattern) : CString("*");
    if (text.GetLength() >= kMaxPatternLength)
        return false;
    const char* begin = text.GetString();
    int cut = text.GetLength();
    while (cut > 0 && !IsSeparator(begin[cut - 1]))
        --cut;
    m_folderPart = CString(std::string(begin, static_cast<size_t>(cut)));
    const std::string namePattern(begin + cut);
    if (namePattern.empty())
        return false;

    std::string folder = m_folderPart.IsEmpty() ? std::string("./") : Cp1252ToUtf8(m_folderPart);
    std::replace(folder.begin(), folder.end(), '\\', '/');
    DIR* directory = opendir(folder.c_str());
    if (!directory)
        return false;
    // The 64-bit forms: 32-bit entries cannot hold the inode numbers and
    // offsets of every file system.
    while (const dirent64* entry = readdir64(directory)) {
        const CString name = Utf8ToCp1252(entry->d_name);
        if (MatchesWildcard(name.GetString(), namePattern.c_str()))
            m_entries.push_back({name, IsFolder(dirfd(directory), entry->d_name, entry->d_type)});
    }
    closedir(directory);
    return !m_entries.empty();
}

bool CFileFind::FindNextFile()
{
    // With two entries the first call answers true, the second false with the last entry current,
    // and a third false with nothing current.
    if (m_next >= static_cast<int>(m_entries.size())) {
        m_current = -1;
        return false;
    }
    m_current = m_next++;
    return m_next < static_cast<int>(m_entries.size());
}

void CFileFind::Close()
{
    m_entries.clear();
    m_folderPart = CString();
    m_next = 0;
    m_current = -1;
}

CString CFileFind::GetFileName() const
{
    return m_current >= 0 ? m_entries[static_cast<size_t>(m_current)].name : CString();
}

CString CFileFind::GetFilePath() const
{
    return m_current >= 0 ? m_folderPart + GetFileName() : CString();
}

bool CFileFind::IsDirectory() const
{
    return m_current >= 0 && m_entries[static_cast<size_t>(m_current)].directory;
}

bool CFileFind::IsDots() const
{
    const CString name = GetFileName();
    return IsDirectory() && (name == "." || name == "..");
}
