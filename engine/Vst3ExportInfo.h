#pragma once

// CVst3ExportInfo: the first part of a VST 3 plug-in's header, as the
// export keeps it before writing: what the plug-in tells its host about
// itself and how its panel is shown. Serialize writes, in this order, the
// sub-category index (uint8), name, vendor, e-mail and URL (archive
// strings), version (int32), class GUID (16 bytes, in its memory layout),
// host editor resizing (uint8, 0 or 1), a reserved byte (0), panel zoom
// (float32) and trigger-limit mode (int32).

#include "platform/CString.h"
#include "platform/Guid.h"
#include "platform/WinTypes.h"

class CArchive;
class CVstExportSettings;

class CVst3ExportInfo {
public:
    CVst3ExportInfo() = default;
    // From a VST 3 record, the zoom of the exported module's parent and the
    // engine's trigger-limit mode.
    CVst3ExportInfo(const CVstExportSettings& settings, float panelZoom, int triggerLimitMode);

    // Writes the fields into a storing archive.
    void Serialize(CArchive& ar) const;

    BYTE m_subCategory = 0;
    CString m_name;
    CString m_vendor;
    CString m_email;
    CString m_url;
    int m_version = 1;
    GUID m_classId{};
    bool m_hostEditorResizing = false;
    bool m_reserved = false;
    float m_panelZoom = 1.0f;
    int m_triggerLimitMode = 0;
};
