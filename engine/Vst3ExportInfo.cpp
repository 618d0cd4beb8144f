/*
 * Gathers the export settings, panel zoom and trigger-limit mode into one record and streams it as
 * untagged fields, so a reader depends on their exact order and widths.
 */
#include "engine/Vst3ExportInfo.h"

#include "engine/ExportSettings.h"
#include "platform/Archive.h"

CVst3ExportInfo::CVst3ExportInfo(const CVstExportSettings& settings, float panelZoom, int triggerLimitMode)
    : m_subCategory(static_cast<BYTE>(settings.m_exportType)), m_name(settings.m_pluginName),
      m_vendor(settings.m_vendorName), m_email(settings.m_email), m_url(settings.m_url),
      m_version(settings.m_pluginVersion), m_classId(settings.m_guid),
      m_hostEditorResizing(settings.m_hostEditorResizing), m_panelZoom(panelZoom), m_triggerLimitMode(triggerLimitMode)
{}

void CVst3ExportInfo::Serialize(CArchive& ar) const
{
    ar << m_subCategory << m_name << m_vendor << m_email << m_url << m_version;
    // Raw bytes: on a little-endian machine a Data1 of 0x12345678 goes out as 78 56 34 12.
    ar.Write(&m_classId, sizeof m_classId);
    ar << static_cast<BYTE>(m_hostEditorResizing ? 1 : 0) << static_cast<BYTE>(m_reserved ? 1 : 0) << m_panelZoom
       << m_triggerLimitMode;
}
