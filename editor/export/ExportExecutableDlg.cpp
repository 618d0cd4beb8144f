/*
 * Edits two export records, the 32-bit one at index 0 and the 64-bit one at index 1, through a
 * single set of controls. The constructor fills the records and OnInitDialog shows them; after
 * that DoDataExchange carries values between controls and records, in the direction its flag
 * gives. UpdateControls looks at the records and not at the controls, so an edit has to be saved
 * before it can enable or disable anything. Icon paths have no edit field: SetIconPreview sets the
 * path and the picture together. OnOK does a last save and then hands both records to the engine
 * and the preferences.
 */
#include "editor/export/ExportExecutableDlg.h"

#include "components/system/InstVstPluginInfo.h"
#include "editor/export/ExportFolders.h"
#include "engine/Folders.h"
#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "platform/File.h"
#include "platform/FileDialog.h"
#include "platform/Utf16.h"

namespace {

using Kind = CExportDialog::Kind;

// A row is id, kind, left, top, width, height and text. Rows stay 8 units inside the 480 by 448
// dialog: the Cancel button ends at 397 + 75 = 472 across and at 418 + 22 = 440 down. The plain
// label has id 0 because no code looks it up.
constexpr CExportDialog::Layout kLayout[] = {
    {8701, Kind::Header, 8, 6, 464, 18, "Program"},
    {0, Kind::Label, 8, 30, 80, 20, "Name"},
    {CExportExecutableDlg::kName, Kind::Edit, 90, 30, 382, 20, nullptr},
    {8702, Kind::Header, 8, 56, 464, 18, "32-bit target"},
    {CExportExecutableDlg::kExport32, Kind::Check, 8, 78, 80, 20, "Export"},
    {CExportExecutableDlg::kFolder32, Kind::Edit, 90, 78, 344, 20, nullptr},
    {CExportExecutableDlg::kBrowse32, Kind::Button, 438, 78, 34, 20, "..."},
    {CExportExecutableDlg::kIcon32, Kind::Icon, 90, 102, 32, 32, nullptr},
    {CExportExecutableDlg::kChooseIcon32, Kind::Button, 130, 108, 90, 20, "Icon..."},
    {CExportExecutableDlg::kResetIcon32, Kind::Button, 226, 108, 90, 20, "Default Icon"},
    {8703, Kind::Header, 8, 140, 464, 18, "64-bit target"},
    {CExportExecutableDlg::kExport64, Kind::Check, 8, 162, 80, 20, "Export"},
    {CExportExecutableDlg::kFolder64, Kind::Edit, 90, 162, 344, 20, nullptr},
    {CExportExecutableDlg::kBrowse64, Kind::Button, 438, 162, 34, 20, "..."},
    {CExportExecutableDlg::kIcon64, Kind::Icon, 90, 186, 32, 32, nullptr},
    {CExportExecutableDlg::kChooseIcon64, Kind::Button, 130, 192, 90, 20, "Icon..."},
    {CExportExecutableDlg::kResetIcon64, Kind::Button, 226, 192, 90, 20, "Default Icon"},
    {8704, Kind::Header, 8, 224, 464, 18, "Start"},
    {CExportExecutableDlg::kLaunch, Kind::Check, 8, 246, 230, 20, "Launch on completion"},
    {CExportExecutableDlg::kFullScreen, Kind::Check, 242, 246, 230, 20, "Start full screen"},
    {CExportExecutableDlg::kStartAudio, Kind::Check, 8, 268, 230, 20, "Start the default audio"},
    {CExportExecutableDlg::kLoadingScreen, Kind::Check, 242, 268, 230, 20, "Show a loading screen"},
    {8705, Kind::Header, 8, 294, 464, 18, "Window"},
    {CExportExecutableDlg::kDevicesMenu, Kind::Check, 8, 316, 230, 20, "MIDI and audio devices menu"},
    {CExportExecutableDlg::kRightClickMenu, Kind::Check, 242, 316, 230, 20, "Right-click menu"},
    {CExportExecutableDlg::kEscQuits, Kind::Check, 8, 338, 230, 20, "Escape quits"},
    {8706, Kind::Header, 8, 364, 464, 18, "Files"},
    {CExportExecutableDlg::kCompress, Kind::Check, 8, 386, 150, 20, "Compress"},
    {CExportExecutableDlg::kEmbedDlls, Kind::Check, 162, 386, 150, 20, "Embed all libraries"},
    {CExportExecutableDlg::kWavetables, Kind::Check, 316, 386, 156, 20, "Wavetable files"},
    {IDOK, Kind::Button, 316, 418, 75, 22, "OK"},
    {IDCANCEL, Kind::Button, 397, 418, 75, 22, "Cancel"},
};

// Per target: its export box, then the controls that follow it.
constexpr struct {
    // The row number is the target number used for m_targets and m_icons too, so the 32-bit row
    // has to stay first. The name field is missing here because both targets share it.
    int exportBox, folder, browse, chooseIcon, resetIcon, icon;
} kTargetIds[2] = {
    {CExportExecutableDlg::kExport32, CExportExecutableDlg::kFolder32, CExportExecutableDlg::kBrowse32,
     CExportExecutableDlg::kChooseIcon32, CExportExecutableDlg::kResetIcon32, CExportExecutableDlg::kIcon32},
    {CExportExecutableDlg::kExport64, CExportExecutableDlg::kFolder64, CExportExecutableDlg::kBrowse64,
     CExportExecutableDlg::kChooseIcon64, CExportExecutableDlg::kResetIcon64, CExportExecutableDlg::kIcon64},
};

// The options the 64-bit record takes from the 32-bit one, by check box.
constexpr struct {
    // DoDataExchange walks this table against the 32-bit record, so a row here ties a box to its
    // field without further exchange code. The box itself still needs its row in kLayout.
    int id;
    bool CExeExportSettings::*field;
} kOptionBoxes[] = {
    {CExportExecutableDlg::kLaunch, &CExeExportSettings::m_launchOnCompletion},
    {CExportExecutableDlg::kFullScreen, &CExeExportSettings::m_fullScreen},
    {CExportExecutableDlg::kDevicesMenu, &CExeExportSettings::m_devicesMenu},
    {CExportExecutableDlg::kRightClickMenu, &CExeExportSettings::m_rightClickMenu},
    {CExportExecutableDlg::kStartAudio, &CExeExportSettings::m_startDefaultAudio},
    {CExportExecutableDlg::kEscQuits, &CExeExportSettings::m_escQuits},
    {CExportExecutableDlg::kLoadingScreen, &CExeExportSettings::m_loadingScreen},
    {CExportExecutableDlg::kCompress, &CExeExportSettings::m_upxCompression},
    {CExportExecutableDlg::kEmbedDlls, &CExeExportSettings::m_embedDlls},
    {CExportExecutableDlg::kWavetables, &CExeExportSettings::m_createWavetableFiles},
};

// Null means "no usable picture", whether the path is empty, the file is missing or its content
// cannot be decoded; SetIconPreview answers null with the default icon.
std::unique_ptr<Gdiplus::Bitmap> LoadIcon(const CString& path)
{
    if (path.IsEmpty() || !FileExists(path))
        return nullptr;
    const std::u16string name = Cp1252ToUtf16(path);
    // GDI+ can return a bitmap object even when decoding failed, so a non-null pointer proves
    // nothing until the status has been checked.
    std::unique_ptr<Gdiplus::Bitmap> icon(Gdiplus::Bitmap::FromFile(name.c_str()));
    return icon && icon->GetLastStatus() == Gdiplus::Ok && icon->GetWidth() > 0 ? std::move(icon) : nullptr;
}

} // namespace

CExportExecutableDlg::CExportExecutableDlg(CInstCustom& module)
    : CExportDialog(kTemplateId, "Export Executable", 480, 448), m_module(module)
{
    AddControls(kLayout);
    const CPreferences& preferences = CPreferences::Get();
    // The preferences come first as a base, so that a field which neither the label nor the
    // component fills still has its last-used value.
    m_targets[0] = preferences.m_exe[0];
    m_targets[1] = preferences.m_exe[1];
    CSynth* synth = SynthOf(module.GetEngine());
    // Stored records replace both targets whole. The early return keeps the label and the
    // component from overriding what was stored for this module.
    if (const CExeExportTargets* stored = synth ? synth->FindExeExportSettings(&module) : nullptr) {
        m_targets[0] = stored->targets[0];
        m_targets[1] = stored->targets[1];
        return;
    }
    for (CExeExportSettings& target : m_targets) {
        // The order sets the precedence for the name: the component's text beats the label, and
        // the label beats the preferences. With "Old" in the preferences, the label "Pad" and an
        // empty component text, the name becomes "Pad".
        if (!module.GetLabel().IsEmpty())
            target.m_exeName = module.GetLabel();
        auto* info = dynamic_cast<CInstVstPluginInfo*>(module.FindComponentByType(CInstVstPluginInfo::kTypeId));
        if (!info)
            continue;
        if (const CString name = info->GetInputText1(); !name.IsEmpty())
            target.m_exeName = name;
        if (const CString folder = info->GetInputText11(); !folder.IsEmpty())
            target.m_exeFolder = folder;
    }
}

bool CExportExecutableDlg::OnInitDialog()
{
    UpdateData(false);
    SetIconPreview(0, m_targets[0].m_iconPath);
    SetIconPreview(1, m_targets[1].m_iconPath);
    UpdateData(false);
    UpdateControls();
    return true;
}

void CExportExecutableDlg::SetIconPreview(int target, const CString& path)
{
    CExeExportSettings& record = m_targets[target];
    // path may be a reference to this same m_iconPath, as it is when OnInitDialog calls, so it
    // must not be read again after this assignment.
    record.m_iconPath = path.IsEmpty() ? GetDefaultIconPath() : path;
    std::unique_ptr<Gdiplus::Bitmap> icon = LoadIcon(record.m_iconPath);
    if (!icon) {
        // The record falls back together with the picture, so the stored path names the icon that
        // is shown. If the default icon cannot be loaded either, the preview is left with a null
        // picture.
        record.m_iconPath = GetDefaultIconPath();
        icon = LoadIcon(record.m_iconPath);
    }
    // The control holds a bare pointer to the bitmap owned here. This assignment destroys the old
    // bitmap, so the control has to be given the new pointer at once, before anything can draw it.
    m_icons[target] = std::move(icon); // the picture shown before goes
    FindControl(kTargetIds[target].icon)->picture = m_icons[target].get();
}

void CExportExecutableDlg::DoDataExchange(bool save)
{
    CExeExportSettings& r32 = m_targets[0];
    CExeExportSettings& r64 = m_targets[1];
    ExchangeText(save, kName, r32.m_exeName);
    ExchangeText(save, kFolder32, r32.m_exeFolder);
    ExchangeText(save, kFolder64, r64.m_exeFolder);
    ExchangeCheck(save, kExport32, r32.m_export);
    ExchangeCheck(save, kExport64, r64.m_export);
    for (const auto& box : kOptionBoxes)
        ExchangeCheck(save, box.id, r32.*box.field);
    // This has to follow the exchanges above, or the 64-bit record would get the values from
    // before the edit. It is also how a changed name reaches the 64-bit record, whose name
    // UpdateControls tests.
    if (save)
        r64.CopySharedFrom(r32);
}

// OK needs at least one ticked target, and a name and folder for whichever is ticked. With both
// ticked and the 64-bit folder empty, complete turns false and OK is disabled; unticking the
// 64-bit box enables it again, because an unticked target is not tested.
void CExportExecutableDlg::UpdateControls()
{
    bool anyTicked = false, complete = true;
    for (int t = 0; t < 2; ++t) {
        const bool on = m_targets[t].m_export;
        for (int id : {kTargetIds[t].folder, kTargetIds[t].browse, kTargetIds[t].chooseIcon, kTargetIds[t].resetIcon})
            EnableControl(id, on);
        anyTicked = anyTicked || on;
        if (on && (m_targets[t].m_exeName.IsEmpty() || m_targets[t].m_exeFolder.IsEmpty()))
            complete = false;
    }
    EnableControl(IDOK, anyTicked && complete);
}

void CExportExecutableDlg::OnEditChange(int id)
{
    // These are the text fields that decide whether OK is enabled, so they are saved on a change
    // and not just when the dialog closes.
    if (id == kName || id == kFolder32 || id == kFolder64) {
        UpdateData(true);
        UpdateControls();
    }
}

// The separator is removed when the field loses the focus and not while typing: on the way to
// "/a/b" the text is "/a/" for a moment, and stripping it then would make the next folder
// impossible to type.
void CExportExecutableDlg::OnEditKillFocus(int id)
{
    if (id != kFolder32 && id != kFolder64)
        return;
    UpdateData(true);
    StripTrailingBackslash(m_targets[id == kFolder32 ? 0 : 1].m_exeFolder);
    UpdateData(false);
}

void CExportExecutableDlg::OnClicked(int id)
{
    for (int t = 0; t < 2; ++t) {
        if (id == kTargetIds[t].exportBox) {
            UpdateData(true);
            UpdateControls();
            return;
        }
        if (id == kTargetIds[t].browse) {
            if (BrowseForFolder(nullptr, m_targets[t].m_exeFolder)) {
                UpdateData(false);
                UpdateControls();
            }
            return;
        }
        if (id == kTargetIds[t].chooseIcon) {
            ChooseIcon(t);
            return;
        }
        if (id == kTargetIds[t].resetIcon) {
            SetIconPreview(t, CString());
            return;
        }
    }
    // Ids outside the target table, among them the option boxes, OK and Cancel, are left to the
    // base class.
    CExportDialog::OnClicked(id);
}

void CExportExecutableDlg::ChooseIcon(int target)
{
    qm::FileDialogRequest request;
    request.open = true;
    request.flags = OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    request.title = "Select an icon for your application";
    request.filter = "Icon Files (*.ico)|*.ico|";
    request.initialFileName = "myicon.ico";
    request.defaultExtension = "ico";
    CString chosen;
    // Without the FileExists test, a name that does not exist would make SetIconPreview drop the
    // current icon for the default one. A file that exists but holds no picture still does that.
    if (qm::RunFileDialog(request, chosen) && FileExists(chosen))
        SetIconPreview(target, chosen);
}

void CExportExecutableDlg::OnOK()
{
    UpdateData(true);
    // Stripped here as well, so that the stored folders do not depend on OnEditKillFocus having
    // run. It has to come after the save, which would overwrite the stripped text.
    StripTrailingBackslash(m_targets[0].m_exeFolder);
    StripTrailingBackslash(m_targets[1].m_exeFolder);
    // The controls must show the stripped folders before the second save reads them, or that save
    // would bring the separators back.
    UpdateData(false);
    UpdateData(true);
    if (CSynth* synth = SynthOf(m_module.GetEngine()))
        synth->SetExeExportSettings(&m_module, CExeExportTargets{{m_targets[0], m_targets[1]}});
    CPreferences& preferences = CPreferences::Get();
    preferences.m_exe[0] = m_targets[0];
    preferences.m_exe[1] = m_targets[1];
    EndDialog(IDOK);
}
