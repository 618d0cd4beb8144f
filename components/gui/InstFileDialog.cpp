/*
 * Collects the inputs into one dialog request, runs it and reports the outcome through triggers.
 * The filter text is converted first, because the fall-back extension is taken from the converted
 * pairs and the suggested file name from that extension. A path chosen with a view window present
 * goes through SetData, which also restores earlier states, so m_path is assigned in one place and
 * output 0 fires from there. Output 1 then tells of a choice, output 2 of a dialog that ended
 * without one.
 */
#include "components/gui/InstFileDialog.h"

#include "components/data/memory/MemPins.h"
#include "components/system/ComponentPaths.h"
#include "engine/Synth.h"
#include "engine/TextUtils.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "platform/FileDialog.h"

REGISTER_COMPONENT_CLASS(CInstFileDialog, CreateComponentOf<CInstFileDialog>);

namespace {

bool IsLinked(CInst& component, int input)
{
    CConnectorIn* connector = component.GetInput(input);
    return connector && connector->HasLinks();
}

// Cuts the piece off the caller's string, so repeated calls walk along the text and the loops
// below come to an end.
CString NextPiece(CString& text)
{
    CString piece = CutHead(text, "|");
    piece.Trim();
    return piece;
}

} // namespace

CString CInstFileDialog::ConvertFilter(const CString& text)
{
    CString rest = text;
    CString result;
    while (!rest.IsEmpty()) {
        CString description = NextPiece(rest);
        if (StartsWith(description, "."))
            description = "*" + description;
        // A pattern without a description stands for both.
        if (StartsWith(description, "*.")) {
            // "*.txt" or ".txt" becomes "*.txt|*.txt|", and the next piece is read as a new
            // description.
            result += description + "|" + description + "|";
            continue;
        }
        CString pattern = NextPiece(rest);
        // A description with no pattern after it ends the conversion but keeps the finished pairs:
        // "Text|txt|Images" gives "Text|*.txt|".
        if (pattern.IsEmpty())
            return result.IsEmpty() ? CString("All files (*.*)|*.*|") : result;
        if (StartsWith(pattern, "."))
            pattern = "*" + pattern;
        if (!StartsWith(pattern, "*."))
            pattern = "*." + pattern;
        result += description + "|" + pattern + "|";
    }
    return result.IsEmpty() ? CString("All files (*.*)|*.*|") : result;
}

CString CInstFileDialog::StripExtension(CString extension)
{
    while (!extension.IsEmpty() && CString("|.*?").Find(extension[0]) >= 0)
        extension = extension.Mid(1);
    return extension;
}

CString CInstFileDialog::DefaultExtensionOf(const CString& filter)
{
    CString rest = filter;
    while (!rest.IsEmpty()) {
        NextPiece(rest); // the description
        const CString pattern = NextPiece(rest);
        if (!StartsWith(pattern, "*.") || StartsWith(pattern, "*.*"))
            continue;
        CString first = pattern;
        // Only the first of several patterns counts: "*.jpg;*.png" yields "jpg".
        first = CutHead(first, ";");
        first.Trim();
        return first.GetLength() > 2 ? StripExtension(first.Mid(2)) : CString();
    }
    return CString();
}

void CInstFileDialog::L2R_TriggerId(int id, short index)
{
    if (index != 0)
        return;
    CSynth* synth = SynthOf(GetEngine());
    const CString filter = ConvertFilter(IsLinked(*this, 1) ? PullString(*this, 1, id) : CString());
    CString extension = IsLinked(*this, 6) ? PullString(*this, 6, id) : CString();
    // Both sources are stripped, so a linked ".txt" works like "txt". The all-files filter yields
    // no extension.
    extension = StripExtension(extension.IsEmpty() ? DefaultExtensionOf(filter) : extension);

    qm::FileDialogRequest request;
    request.owner = synth ? synth->GetViewWindow() : nullptr;
    // Unlinked means open; a linked 0 asks for the save dialog.
    request.open = !IsLinked(*this, 2) || PullInt(*this, 2, id) != 0;
    request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING;
    request.title = IsLinked(*this, 3) ? PullString(*this, 3, id).GetString() : "Choose File";
    request.filter = filter.GetString();
    const bool folderLinked = IsLinked(*this, 4);
    request.initialFolder =
        CompleteFolderPath(synth, folderLinked ? PullString(*this, 4, id) : CString(), folderLinked).GetString();
    request.initialFileName =
        IsLinked(*this, 5) ? PullString(*this, 5, id).GetString() : ("filename." + extension).GetString();
    request.defaultExtension = extension.GetString();

    CString chosen;
    if (qm::RunFileDialog(request, chosen)) {
        // The choice is a state change the schematic window records; without
        // a window there is nobody to record it, and the path stays.
        if (request.owner) {
            CFileDialogStateData state(chosen);
            // Stores the path before output 1 fires, so whoever reacts to that trigger already
            // pulls the new one.
            SetData(&state);
        }
        Fire(*this, 1, NewTriggerId());
    } else {
        Fire(*this, 2, NewTriggerId());
    }
    if (synth)
        synth->InvalidateView();
}

CString CInstFileDialog::R2L_GetString(int /*id*/, short /*index*/)
{
    return m_path;
}

CStateData* CInstFileDialog::GetData()
{
    // A new object for each call, to which the component keeps no pointer; the receiver owns it.
    return new CFileDialogStateData(m_path);
}

void CInstFileDialog::SetData(CStateData* data)
{
    // A null or a state of another type leaves the path alone and fires nothing.
    auto* state = dynamic_cast<CFileDialogStateData*>(data);
    if (!state)
        return;
    m_path = state->m_path;
    Fire(*this, 0, NewTriggerId());
}
