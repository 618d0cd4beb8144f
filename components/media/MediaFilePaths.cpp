/*
 * Turns the text of a path input into the path the media components open, and writes their error
 * lines to the debug output.
 */
#include "components/media/MediaFilePaths.h"

#include "components/data/paths/ParsePath.h"
#include "engine/Synth.h"
#include "model/Inst.h"
#include "platform/DebugOutput.h"

CString ResolveMediaPath(CInst& component, const CString& text)
{
    CParsePath path(text.GetString());
    if (CSynth* synth = SynthOf(component.GetEngine())) {
        const CString folder = synth->GetDefaultFileFolder();
        if (path.IsRelative())
            path.Parse(path.MakeAbsolute(folder).GetString(), false, false);
        // Tests the path as it stands after the step above, so the default folder goes in front
        // only where a folder is still lacking.
        if (path.GetFolder().IsEmpty())
            path.Parse((folder + CParsePath::kSeparator + path.GetFileName()).GetString(), false, false);
    }
    return path.GetPath();
}

void ReportMediaError(const char* component, const CString& what)
{
    OutputDebugStringA((CString(component) + ": " + what + "\n").GetString());
}
