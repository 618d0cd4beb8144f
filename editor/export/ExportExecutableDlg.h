#pragma once

// CExportExecutableDlg: the settings of a stand-alone executable export,
// one record for the 32-bit and one for the 64-bit target, each with its
// own folder, icon and export box; the other fields of the 64-bit record
// follow the 32-bit one. The records start from the preferences' last-used
// ones; records the engine keeps for this module replace them; failing
// that, the module's label and its plug-in info component give the name
// and the folder. OK stores the records with the engine (for this module)
// and in the preferences.
//
// Threads: the GUI thread.

#include "editor/export/ExportDialog.h"
#include "engine/ExportSettings.h"
#include "platform/GdiplusImage.h"

#include <memory>

class CInstCustom;

class CExportExecutableDlg : public CExportDialog {
public:
    static constexpr int kTemplateId = 8700;
    static constexpr int kExport32 = 8707, kExport64 = 8708, kIcon32 = 8709, kIcon64 = 8710, kChooseIcon32 = 8711,
                         kChooseIcon64 = 8712, kResetIcon32 = 8713, kResetIcon64 = 8714, kFolder32 = 8715,
                         kFolder64 = 8716, kBrowse32 = 8717, kBrowse64 = 8718, kName = 8719, kFullScreen = 8720,
                         kEscQuits = 8721, kRightClickMenu = 8722, kLaunch = 8723, kCompress = 8724, kEmbedDlls = 8725,
                         kDevicesMenu = 8726, kWavetables = 8727, kStartAudio = 8728, kLoadingScreen = 8729;

    // module: borrowed, the module exported.
    explicit CExportExecutableDlg(CInstCustom& module);

    bool OnInitDialog() override;
    // The target's icon path becomes path (the default icon for an empty
    // path, or when the file holds no picture) and its preview shows it.
    void SetIconPreview(int target, const CString& path);

    CExeExportSettings& GetTarget(int target) { return m_targets[target]; }
    // The picture the target's preview shows; null when there is none.
    const Gdiplus::Bitmap* GetIconPicture(int target) const { return m_icons[target].get(); }

protected:
    void DoDataExchange(bool save) override;
    void OnEditChange(int id) override;
    void OnEditKillFocus(int id) override;
    void OnClicked(int id) override;
    void OnOK() override;

private:
    void UpdateControls();
    void ChooseIcon(int target);

    CInstCustom& m_module;
    CExeExportSettings m_targets[2];
    std::unique_ptr<Gdiplus::Bitmap> m_icons[2]; // the previews' pictures
};
