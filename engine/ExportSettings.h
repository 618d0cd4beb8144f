#pragma once

// The export defaults that the preferences keep for each kind of export, in
// a 32-bit and a 64-bit variant each.

#include "platform/CString.h"
#include "platform/Guid.h"

class CExeExportSettings {
public:
    CString m_exeName;
    CString m_iconPath;
    CString m_exeFolder;
    bool m_export = false;
    bool m_launchOnCompletion = false;
    bool m_fullScreen = false;
    bool m_devicesMenu = false;
    bool m_rightClickMenu = false;
    bool m_startDefaultAudio = false;
    bool m_escQuits = false;
    bool m_loadingScreen = false;
    bool m_upxCompression = false;
    bool m_embedDlls = false;
    bool m_createWavetableFiles = false;

    // exe folder + '/' + cleaned name (or "noname") + cleaned suffix: a
    // program's file name has no extension here.
    CString MakeExeName(const CString& suffix) const;
    // Takes every member that the two variants share (all but the export
    // flag and the folders).
    void CopySharedFrom(const CExeExportSettings& other);
};

// A VST 2 record uses the members up to the option bytes, a VST 3 record
// all but the plug-in id.
class CVstExportSettings {
public:
    int m_exportType = 0;
    CString m_pluginName;
    CString m_vendorName;
    CString m_email;
    CString m_url;
    CString m_pluginsFolder;
    CString m_pluginId;
    GUID m_guid{};
    int m_pluginVersion = 0;
    bool m_export = false;
    bool m_embedDlls = false;
    bool m_hostEditorResizing = false;
    bool m_createWavetableFiles = false;

    // plug-ins folder + '/' + cleaned name (or "noname") + cleaned suffix +
    // ".so" or ".vst3".
    CString MakeVst2Name(const CString& suffix) const;
    CString MakeVst3Name(const CString& suffix) const;
    // Takes every member but the export flag and the plug-ins folder.
    void CopySharedFrom(const CVstExportSettings& other);
    // What an export of the module labelled label takes where the name or
    // the id is empty: the label as the name, and an id derived from the
    // name.
    void FillEmptyFromLabel(const CString& label);
};

// What the engine keeps for one module once its export dialog ended with
// OK: the executable's 32-bit and 64-bit records, and the plug-in's VST 2
// 32-bit, VST 2 64-bit, VST 3 32-bit and VST 3 64-bit records.
struct CExeExportTargets {
    CExeExportSettings targets[2];
};
struct CVstExportTargets {
    CVstExportSettings parts[4];
};

// A VST 2 unique id for a plug-in name: four letters and digits from a hash
// of its bytes, the same for the same name, so that hosts recognise a
// plug-in exported again, and different for different names.
CString PluginIdFromName(const CString& name);
