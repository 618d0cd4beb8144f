/*
 * Turns the path text from a component's pin into a full path and judges whether a path may be
 * written. The two completions share ParseAgainstDefault and refuse a zero byte before parsing;
 * IsWritablePath is meant for their result and repeats that test itself.
 */
#include "components/system/ComponentPaths.h"

#include "components/data/paths/ParsePath.h"
#include "engine/Synth.h"

#include <cstring>

namespace {

// Parses text, makes it absolute against the default folder when relative,
// and parses the result again.
CParsePath ParseAgainstDefault(CSynth& synth, const CString& text, bool folderMode)
{
    CParsePath path(text, folderMode, false);
    if (path.IsRelative())
        path.Parse(path.MakeAbsolute(synth.GetDefaultFileFolder()), folderMode, false);
    return path;
}

bool HasZeroByte(const CString& text)
{
    // The search runs over the stored length, since a C string function would take the zero byte
    // as the end.
    return std::memchr(text.GetString(), 0, static_cast<size_t>(text.GetLength())) != nullptr;
}

} // namespace

CString CompleteFilePath(CSynth* synth, const CString& text)
{
    if (HasZeroByte(text))
        return CString();
    if (!synth)
        return text;
    CParsePath path = ParseAgainstDefault(*synth, text, false);
    if (path.GetFolder().IsEmpty())
        path.Parse(synth->GetDefaultFileFolder() + "/" + path.GetFileName(), false, false);
    return path.GetPath();
}

CString CompleteFolderPath(CSynth* synth, const CString& text, bool emptyIsDefault)
{
    if (HasZeroByte(text))
        return CString();
    if (!synth)
        return text;
    CParsePath path = ParseAgainstDefault(*synth, text, true);
    if (path.GetFolder().IsEmpty() && emptyIsDefault)
        path.Parse(synth->GetDefaultFileFolder(), true, false);
    return path.GetPath();
}

bool IsWritablePath(const CString& path)
{
    if (path.IsEmpty() || HasZeroByte(path))
        return false;
    CParsePath parsed(path, false, false);
    parsed.SplitFolders();
    // Whole segments are compared, so "x/a..b/y" passes and "a/../b" does not; a final ".." can
    // parse as the file name, hence the last test.
    for (const CString& part : parsed.GetFolderParts())
        if (part == "..")
            return false;
    return !(parsed.GetFileName() == "..");
}
