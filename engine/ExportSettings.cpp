/*
 * Builds the output file names of exports, copies settings between variants and derives plug-in
 * ids. The public name makers differ only in folder, name and extension and share MakeExportName,
 * while FillEmptyFromLabel gets a missing id from PluginIdFromName.
 */
#include "engine/ExportSettings.h"

#include "engine/Folders.h"
#include "engine/TextUtils.h"

namespace {

CString MakeExportName(const CString& folder, const CString& name, const CString& suffix, LPCSTR extension)
{
    CString cleanName = name;
    RemoveChars(cleanName, kFileNameForbiddenChars);
    // Tested after the cleaning, so a name made up of forbidden characters alone also becomes
    // "noname".
    if (cleanName.IsEmpty())
        cleanName = "noname";
    CString cleanSuffix = suffix;
    RemoveChars(cleanSuffix, kFileNameForbiddenChars);
    return folder + kPathSeparator + cleanName + cleanSuffix + extension;
}

constexpr char kIdCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// The terminating zero is not counted, which leaves 62 characters.
constexpr unsigned kIdCharacterCount = sizeof kIdCharacters - 1;

// FNV-1a over the bytes: every byte moves every bit of the result.
unsigned NameHash(const CString& name)
{
    unsigned hash = 2166136261u;
    for (int i = 0; i < name.GetLength(); ++i) {
        // Without the cast, a signed char above 127 would extend its sign into the upper bits and
        // give accented names another id.
        hash ^= static_cast<unsigned char>(name[i]);
        hash *= 16777619u;
    }
    return hash;
}

} // namespace

CString CExeExportSettings::MakeExeName(const CString& suffix) const
{
    return MakeExportName(m_exeFolder, m_exeName, suffix, "");
}

void CExeExportSettings::CopySharedFrom(const CExeExportSettings& other)
{
    // Everything is copied and the own members are put back, so a newly added member is shared
    // unless it is restored here.
    CExeExportSettings copy = other;
    copy.m_export = m_export;
    copy.m_exeFolder = m_exeFolder;
    copy.m_iconPath = m_iconPath;
    *this = copy;
}

CString CVstExportSettings::MakeVst2Name(const CString& suffix) const
{
    // A VST 2 plug-in is a shared object: Linux hosts load ".so" files only.
    return MakeExportName(m_pluginsFolder, m_pluginName, suffix, ".so");
}

CString CVstExportSettings::MakeVst3Name(const CString& suffix) const
{
    return MakeExportName(m_pluginsFolder, m_pluginName, suffix, ".vst3");
}

void CVstExportSettings::CopySharedFrom(const CVstExportSettings& other)
{
    CVstExportSettings copy = other;
    copy.m_export = m_export;
    copy.m_pluginsFolder = m_pluginsFolder;
    *this = copy;
}

void CVstExportSettings::FillEmptyFromLabel(const CString& label)
{
    if (m_pluginName.IsEmpty())
        m_pluginName = label;
    // The name is filled first because the id is derived from it.
    if (m_pluginId.IsEmpty())
        m_pluginId = PluginIdFromName(m_pluginName);
}

CString PluginIdFromName(const CString& name)
{
    unsigned hash = NameHash(name);
    CString id;
    // Takes four base-62 digits, lowest first: a hash of 200 gives 14, 3, 0, 0 and so "ODAA".
    for (int i = 0; i < 4; ++i) {
        id += kIdCharacters[hash % kIdCharacterCount];
        hash /= kIdCharacterCount;
    }
    return id;
}
