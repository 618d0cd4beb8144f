/*
 * Runs a dialog with a VST 2 and a VST 3 page that edit four records, a 32-bit and a 64-bit one
 * per format. The dialog owns the records, and a page reaches its pair through the index of the
 * first. The constructor fills the records before OnInitDialog adds the pages, because adding a
 * page shows its records at once. Values common to a pair are exchanged with the 32-bit record,
 * and a save then copies them to the 64-bit one. A create button saves its page and ends in
 * Finish, which stores the four records, notes the chosen action and closes the dialog.
 */
#include "editor/export/ExportVst.h"

#include "components/system/InstVstPluginInfo.h"
#include "editor/export/ExportFolders.h"
#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "engine/TextUtils.h"
#include "engine/Vst3SubCategories.h"
#include "model/InstCustom.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

using Kind = CExportDialog::Kind;

// The page area under the tab strip, in the dialog's client coordinates.
constexpr RECT kPageArea{8, 36, 472, 396};

// The dialog itself has just the tab strip and Cancel. The buttons that create something sit on
// the pages, since their action depends on the format.
constexpr CExportDialog::Layout kDialogLayout[] = {
    {CExportVst::kTabs, Kind::Tabs, 8, 8, 464, 24, nullptr},
    {IDCANCEL, Kind::Button, 397, 404, 75, 22, "Cancel"},
};

// The values fill PageIds by position, so their order has to match its fields; two swapped ids
// would still compile and tie a control to the wrong setting.
constexpr CExportVstTab::PageIds kVst2Ids{{8901, 8902, 8903, 8904, 8905, 8906},
                                          CExportVst2Tab::kName,
                                          CExportVst2Tab::kType,
                                          CExportVst2Tab::kVendor,
                                          CExportVst2Tab::kVersion,
                                          CExportVst2Tab::kExport32,
                                          CExportVst2Tab::kExport64,
                                          CExportVst2Tab::kFolder32,
                                          CExportVst2Tab::kFolder64,
                                          CExportVst2Tab::kBrowse32,
                                          CExportVst2Tab::kBrowse64,
                                          CExportVst2Tab::kEmbedDlls,
                                          CExportVst2Tab::kWavetables,
                                          CExportVst2Tab::kCreate1,
                                          CExportVst2Tab::kCreate2};
// kCreate3 and kCreate4 take the same two places as kCreate1 and kCreate2 above, which lets the
// base class treat the buttons of both pages alike.
constexpr CExportVstTab::PageIds kVst3Ids{{9001, 9002, 9003, 9004, 9005, 9006},
                                          CExportVst3Tab::kName,
                                          CExportVst3Tab::kType,
                                          CExportVst3Tab::kVendor,
                                          CExportVst3Tab::kVersion,
                                          CExportVst3Tab::kExport32,
                                          CExportVst3Tab::kExport64,
                                          CExportVst3Tab::kFolder32,
                                          CExportVst3Tab::kFolder64,
                                          CExportVst3Tab::kBrowse32,
                                          CExportVst3Tab::kBrowse64,
                                          CExportVst3Tab::kEmbedDlls,
                                          CExportVst3Tab::kWavetables,
                                          CExportVst3Tab::kCreate3,
                                          CExportVst3Tab::kCreate4};

// The rows of each page below its identity section (page coordinates).
constexpr CExportDialog::Layout kVst2Extra[] = {
    {0, Kind::Label, 4, 98, 80, 20, "Unique ID"},
    {CExportVst2Tab::kUniqueId, Kind::Edit, 86, 98, 60, 20, nullptr},
    {CExportVst2Tab::kNewUniqueId, Kind::Button, 152, 98, 75, 20, "New ID"},
};
// The first rows fit between the "Identity" header, which ends at 76 + 18 = 94, and the 32-bit
// header at 146; the second one ends at 122 + 20 = 142. The resizing box uses the gap between the
// option boxes and the "Create" header at 306.
constexpr CExportDialog::Layout kVst3Extra[] = {
    {0, Kind::Label, 4, 98, 80, 20, "E-mail"},
    {CExportVst3Tab::kEmail, Kind::Edit, 86, 98, 150, 20, nullptr},
    {0, Kind::Label, 244, 98, 40, 20, "URL"},
    {CExportVst3Tab::kUrl, Kind::Edit, 286, 98, 172, 20, nullptr},
    {0, Kind::Label, 4, 122, 80, 20, "Class ID"},
    {CExportVst3Tab::kGuid, Kind::Edit, 86, 122, 290, 20, nullptr},
    {CExportVst3Tab::kNewGuid, Kind::Button, 382, 122, 76, 20, "New ID"},
    {CExportVst3Tab::kHostResizing, Kind::Check, 4, 282, 220, 20, "Host editor resizing"},
};

// The position is the value kept in m_exportType, 0 for an effect and 1 for an instrument.
// DeriveVst2Defaults writes these numbers directly, so the order must not change.
constexpr const char* kVst2Types[] = {"Fx", "Instrument"};

CSynth* EngineOf(CInstCustom& module)
{
    return SynthOf(module.GetEngine());
}

// Null when the module has no such component; the defaults then rest on the label, the module kind
// and the preferences.
CInstVstPluginInfo* PluginInfoOf(CInstCustom& module)
{
    return dynamic_cast<CInstVstPluginInfo*>(module.FindComponentByType(CInstVstPluginInfo::kTypeId));
}

// Sets value to text unless the text is empty.
void TakeText(CString& value, const CString& text)
{
    if (!text.IsEmpty())
        value = text;
}

GUID RandomGuid()
{
    std::random_device source;
    GUID guid{};
    guid.Data1 = source();
    guid.Data2 = static_cast<WORD>(source());
    // The mask clears the top four bits and the version number fills them: 0xABCD becomes 0x0BCD
    // and then 0x4BCD. As these bits are never zero, the result cannot equal GUID{}, which the VST
    // 3 page takes to mean that no id is set.
    guid.Data3 = static_cast<WORD>((source() & 0x0FFF) | 0x4000); // version 4: random
    for (BYTE& b : guid.Data4)
        b = static_cast<BYTE>(source());
    // The two top bits become 10, so the byte lies between 0x80 and 0xBF; 0xFF, for instance,
    // turns into 0xBF.
    guid.Data4[0] = static_cast<BYTE>((guid.Data4[0] & 0x3F) | 0x80); // the standard variant
    return guid;
}

// The registry form without its braces.
CString GuidText(const GUID& guid)
{
    // The class ID field shows this form; CExportVst3Tab::DoDataExchange puts the braces back
    // before it parses the text.
    CString text = GuidToString(guid);
    text.TrimLeft('{');
    text.TrimRight('}');
    return text;
}

} // namespace

// ---- What both pages share ------------------------------------------------------------

CExportVstTab::CExportVstTab(CExportVst& dialog, int templateId, const PageIds& ids, int first, int firstAction)
    : CExportDialog(templateId, "", kPageArea.right - kPageArea.left, kPageArea.bottom - kPageArea.top),
      m_dialog(dialog), m_ids(ids), m_first(first), m_firstAction(firstAction)
{
    // Coordinates are relative to the page, which is 472 - 8 = 464 wide and 396 - 36 = 360 high.
    // The space under "Identity" is left free for the rows the derived page adds in its own
    // constructor.
    const Layout rows[] = {
        {ids.headers[0], Kind::Header, 4, 2, 454, 18, "Plug-in"},
        {0, Kind::Label, 4, 26, 80, 20, "Name"},
        {ids.name, Kind::Edit, 86, 26, 200, 20, nullptr},
        {0, Kind::Label, 294, 26, 50, 20, "Type"},
        {ids.type, Kind::Combo, 346, 26, 112, 20, nullptr},
        {0, Kind::Label, 4, 50, 80, 20, "Vendor"},
        {ids.vendor, Kind::Edit, 86, 50, 200, 20, nullptr},
        {0, Kind::Label, 294, 50, 50, 20, "Version"},
        {ids.version, Kind::Edit, 346, 50, 112, 20, nullptr},
        {ids.headers[1], Kind::Header, 4, 76, 454, 18, "Identity"},
        {ids.headers[2], Kind::Header, 4, 146, 454, 18, "32-bit target"},
        {ids.export32, Kind::Check, 4, 168, 80, 20, "Export"},
        {ids.folder32, Kind::Edit, 86, 168, 334, 20, nullptr},
        {ids.browse32, Kind::Button, 424, 168, 34, 20, "..."},
        {ids.headers[3], Kind::Header, 4, 192, 454, 18, "64-bit target"},
        {ids.export64, Kind::Check, 4, 214, 80, 20, "Export"},
        {ids.folder64, Kind::Edit, 86, 214, 334, 20, nullptr},
        {ids.browse64, Kind::Button, 424, 214, 34, 20, "..."},
        {ids.headers[4], Kind::Header, 4, 238, 454, 18, "Options"},
        {ids.embedDlls, Kind::Check, 4, 260, 220, 20, "Embed all libraries"},
        {ids.wavetables, Kind::Check, 230, 260, 228, 20, "Create wavetable files"},
        {ids.headers[5], Kind::Header, 4, 306, 454, 18, "Create"},
        {ids.create1, Kind::Button, 220, 330, 116, 22, "Create"},
        {ids.create2, Kind::Button, 342, 330, 116, 22, "Create (extra)"},
    };
    AddControls(rows);
}

// The reference points into the dialog's own array, so a save on a page changes the dialog's
// records directly and a change of tab has nothing to hand over.
CVstExportSettings& CExportVstTab::Part32()
{
    return m_dialog.GetPart(m_first);
}

CVstExportSettings& CExportVstTab::Part64()
{
    // Relies on the 64-bit index being one above its 32-bit partner, for VST 2 and VST 3 alike.
    return m_dialog.GetPart(m_first + 1);
}

// Just the export box and the folder exist per target; the other values go through the 32-bit
// record. The copy to the 64-bit one is left to the page's DoDataExchange, which makes it after
// its own fields are in, so that they are carried along.
void CExportVstTab::ExchangeCommon(bool save)
{
    CVstExportSettings& p32 = Part32();
    CVstExportSettings& p64 = Part64();
    ExchangeText(save, m_ids.name, p32.m_pluginName);
    ExchangeCheck(save, m_ids.export32, p32.m_export);
    ExchangeCheck(save, m_ids.export64, p64.m_export);
    ExchangeText(save, m_ids.folder32, p32.m_pluginsFolder);
    ExchangeText(save, m_ids.folder64, p64.m_pluginsFolder);
    ExchangeIndex(save, m_ids.type, p32.m_exportType);
    ExchangeText(save, m_ids.vendor, p32.m_vendorName);
    ExchangeNumber(save, m_ids.version, p32.m_pluginVersion);
    ExchangeCheck(save, m_ids.embedDlls, p32.m_embedDlls);
    ExchangeCheck(save, m_ids.wavetables, p32.m_createWavetableFiles);
}

void CExportVstTab::UpdateControls()
{
    const CVstExportSettings& p32 = Part32();
    const CVstExportSettings& p64 = Part64();
    EnableControl(m_ids.folder32, p32.m_export);
    EnableControl(m_ids.browse32, p32.m_export);
    EnableControl(m_ids.folder64, p64.m_export);
    EnableControl(m_ids.browse64, p64.m_export);
    // No control writes the 64-bit record's name directly, so for that record the test depends on
    // the copy made by the last save.
    const auto complete = [](const CVstExportSettings& p) {
        return !p.m_pluginName.IsEmpty() && !p.m_pluginsFolder.IsEmpty();
    };
    // A target that is not ticked cannot block the buttons. With the 32-bit box ticked and
    // complete, and the 64-bit box clear with an empty folder, ok is true; ticking the 64-bit box
    // makes it false until a folder is given.
    const bool ok =
        (p32.m_export || p64.m_export) && (!p32.m_export || complete(p32)) && (!p64.m_export || complete(p64));
    EnableControl(m_ids.create1, ok);
    EnableControl(m_ids.create2, ok);
}

void CExportVstTab::OnEditChange(int id)
{
    if (id == m_ids.name || id == m_ids.folder32 || id == m_ids.folder64) {
        UpdateData(true);
        UpdateControls();
    }
}

void CExportVstTab::OnEditKillFocus(int id)
{
    if (id != m_ids.folder32 && id != m_ids.folder64)
        return;
    // Saved first so that the text just typed is what gets stripped, then written back so that the
    // field shows the result.
    UpdateData(true);
    StripTrailingBackslash(id == m_ids.folder32 ? Part32().m_pluginsFolder : Part64().m_pluginsFolder);
    UpdateData(false);
}

void CExportVstTab::OnClicked(int id)
{
    if (id == m_ids.export32 || id == m_ids.export64) {
        UpdateData(true);
        UpdateControls();
    } else if (id == m_ids.browse32 || id == m_ids.browse64) {
        // The vendor, version and similar fields are not saved as they change. Without this save,
        // the UpdateData(false) after a successful browse would put their old values back into the
        // controls.
        UpdateData(true);
        CString& folder = id == m_ids.browse32 ? Part32().m_pluginsFolder : Part64().m_pluginsFolder;
        if (BrowseForFolder(nullptr, folder)) {
            UpdateData(false);
            UpdateControls();
        }
    } else if (id == m_ids.create1 || id == m_ids.create2) {
        // The VST 2 page starts at 1 and the VST 3 page at 3, so the four buttons give the actions
        // 1, 2, 3 and 4.
        Create(m_firstAction + (id == m_ids.create2 ? 1 : 0));
    }
}

// Saves, strips both folders, shows them and saves again, so that the records and the controls
// agree when they are stored. The write-back must stay between the two saves, or the second would
// restore the separators. Finish closes the dialog and therefore comes last.
void CExportVstTab::Create(int action)
{
    UpdateData(true);
    StripTrailingBackslash(Part32().m_pluginsFolder);
    StripTrailingBackslash(Part64().m_pluginsFolder);
    UpdateData(false);
    UpdateData(true);
    m_dialog.Finish(action);
}

// ---- The VST 2 page --------------------------------------------------------------------

CExportVst2Tab::CExportVst2Tab(CExportVst& dialog)
    : CExportVstTab(dialog, kTemplateId, kVst2Ids, CExportVst::Vst2x32, 1)
{
    // The dialog is still being constructed when a page's constructor runs, so the work here is
    // limited to the page's own controls; the records are first read in OnInitDialog.
    AddControls(kVst2Extra);
    FindControl(kUniqueId)->limit = 4; // the four bytes of a 32-bit number
    for (const char* type : kVst2Types)
        FindControl(kType)->items.push_back(type);
}

bool CExportVst2Tab::OnInitDialog()
{
    // The controls must be filled before NewUniqueId can run, because it begins with a save: blank
    // controls would overwrite the defaults in the records.
    UpdateData(false);
    // An id that is already there is kept, since hosts recognise a VST 2 plug-in by it.
    if (Part32().m_pluginId.IsEmpty())
        NewUniqueId();
    UpdateData(false);
    UpdateControls();
    return true;
}

void CExportVst2Tab::DoDataExchange(bool save)
{
    CVstExportSettings& p32 = Part32();
    ExchangeCommon(save);
    ExchangeText(save, kUniqueId, p32.m_pluginId);
    if (save)
        Part64().CopySharedFrom(p32);
}

void CExportVst2Tab::OnClicked(int id)
{
    if (id == kNewUniqueId)
        NewUniqueId();
    else
        CExportVstTab::OnClicked(id);
}

void CExportVst2Tab::NewUniqueId()
{
    // Takes in edits not saved yet, which the closing UpdateData(false) would otherwise undo. The
    // new id has to be set after this, as the save reads the old one back from its field.
    UpdateData(true);
    using namespace std::chrono;
    const auto now = system_clock::now();
    // The remainder is the time since the last full hour. At 25 minutes and 7.042 seconds past it
    // is 1507042 ms, which splits into minute 25, second 7 and millisecond 42.
    const auto sinceHour = duration_cast<milliseconds>(now.time_since_epoch()) % hours(1);
    const int minute = static_cast<int>(sinceHour / minutes(1));
    const int second = static_cast<int>(sinceHour % minutes(1) / seconds(1));
    const int millisecond = static_cast<int>(sinceHour % seconds(1) / milliseconds(1));
    Part32().m_pluginId = DrawUniqueId(UniqueIdSeed(minute, second, millisecond));
    // Set directly, because no save follows here that would copy the id to the 64-bit record.
    Part64().m_pluginId = Part32().m_pluginId;
    UpdateData(false);
}

// ---- The VST 3 page --------------------------------------------------------------------

CExportVst3Tab::CExportVst3Tab(CExportVst& dialog)
    : CExportVstTab(dialog, kTemplateId, kVst3Ids, CExportVst::Vst3x32, 3)
{
    AddControls(kVst3Extra);
    // Items go in by index, so the combo box position is the sub-category number that m_exportType
    // holds and DeriveVst3Defaults assigns.
    for (int i = 0; i < kVst3SubCategoryCount; ++i)
        FindControl(kType)->items.push_back(GetVst3SubCategory(i));
}

bool CExportVst3Tab::OnInitDialog()
{
    // As on the VST 2 page, the controls are filled first, so that the save below reads the
    // records' own values back and not blank fields.
    UpdateData(false);
    if (Part32().m_guid == GUID{}) {
        UpdateData(true);
        Part32().m_guid = RandomGuid();
        Part64().m_guid = Part32().m_guid;
        UpdateData(false);
    }
    UpdateData(false);
    UpdateControls();
    return true;
}

void CExportVst3Tab::DoDataExchange(bool save)
{
    CVstExportSettings& p32 = Part32();
    ExchangeCommon(save);
    ExchangeText(save, kEmail, p32.m_email);
    ExchangeText(save, kUrl, p32.m_url);
    CString guid = GuidText(p32.m_guid);
    ExchangeText(save, kGuid, guid);
    // The parser expects the registry form, so the braces that GuidText removed are added again.
    // Text that does not parse leaves the record without an id.
    if (save && !StringToGuid("{" + guid + "}", p32.m_guid))
        p32.m_guid = GUID{}; // the next opening of the page draws a new one
    ExchangeCheck(save, kHostResizing, p32.m_hostEditorResizing);
    if (save)
        Part64().CopySharedFrom(p32);
}

void CExportVst3Tab::OnClicked(int id)
{
    if (id == kNewGuid)
        NewGuid();
    else
        CExportVstTab::OnClicked(id);
}

void CExportVst3Tab::NewGuid()
{
    // The save has to come before the draw, because it parses the old text of the class ID field
    // into the record and would overwrite a new id.
    UpdateData(true);
    Part32().m_guid = RandomGuid();
    Part64().m_guid = Part32().m_guid;
    UpdateData(false);
}

// ---- The dialog ------------------------------------------------------------------------

CExportVst::CExportVst(CInstCustom& module)
    : CExportDialog(kTemplateId, "Export Plug-in", 480, 434), m_module(module), m_vst2Page(*this), m_vst3Page(*this)
{
    AddControls(kDialogLayout);
    const CPreferences& preferences = CPreferences::Get();
    m_parts[Vst2x32] = preferences.m_vst2[0];
    m_parts[Vst2x64] = preferences.m_vst2[1];
    m_parts[Vst3x32] = preferences.m_vst3[0];
    m_parts[Vst3x64] = preferences.m_vst3[1];
    CSynth* synth = EngineOf(module);
    // Stored settings replace the four records as a set. Returning here keeps the label and the
    // component from altering them, even where a stored field is empty.
    if (const CVstExportTargets* stored = synth ? synth->FindVstExportSettings(&module) : nullptr) {
        for (int i = 0; i < 4; ++i)
            m_parts[i] = stored->parts[i];
        return;
    }
    DeriveVst2Defaults();
    DeriveVst3Defaults();
}

// Later sources override earlier ones: the preferences are already in the records, then comes the
// label and then the component. TakeText skips empty texts, so a blank entry in the component
// leaves the earlier value standing.
void CExportVst::DeriveVst2Defaults()
{
    const CString label = m_module.GetLabel();
    const bool instrument = m_module.IsMidiToStereoModule();
    CInstVstPluginInfo* info = PluginInfoOf(m_module);
    for (CVstExportSettings* part : {&m_parts[Vst2x32], &m_parts[Vst2x64]}) {
        TakeText(part->m_pluginName, label);
        if (instrument)
            part->m_exportType = 1;
        if (!info)
            continue;
        // With a component present its category decides the type both ways, so it can turn a
        // module that was taken for an instrument above back into an effect.
        part->m_exportType = info->IsEffectCategory() ? 0 : 1;
        TakeText(part->m_pluginName, info->GetInputText1());
        TakeText(part->m_vendorName, info->GetParameterName());
        // atoi reads the leading whole number, so "2.1" gives 2 and a text without leading digits
        // gives 0. An empty text is skipped, which keeps the version from the preferences.
        if (const CString version = info->GetInputNumberText3(); !version.IsEmpty())
            part->m_pluginVersion = std::atoi(version.GetString());
        TakeText(part->m_pluginsFolder, info->GetInputText11());
        TakeText(part->m_pluginId, info->GetInputText4());
        // A flag has no empty state that could mean "not set", so the component's flags replace
        // the preferences even when they are false.
        part->m_embedDlls = info->GetInputBool10();
        part->m_createWavetableFiles = info->GetInputBool9();
    }
}

// Follows the same precedence as the VST 2 defaults, but m_exportType is an index into the VST 3
// sub-categories here, so the numbers of the two formats must not be mixed.
void CExportVst::DeriveVst3Defaults()
{
    const CString label = m_module.GetLabel();
    const bool instrument = m_module.IsMidiToStereoModule();
    CInstVstPluginInfo* info = PluginInfoOf(m_module);
    for (CVstExportSettings* part : {&m_parts[Vst3x32], &m_parts[Vst3x64]}) {
        TakeText(part->m_pluginName, label);
        if (instrument)
            part->m_exportType = kVst3InstrumentSubCategory;
        if (!info)
            continue;
        part->m_exportType = info->GetVst3SubCategory();
        TakeText(part->m_pluginName, info->GetInputText1());
        TakeText(part->m_vendorName, info->GetParameterName());
        if (const CString version = info->GetInputNumberText3(); !version.IsEmpty())
            part->m_pluginVersion = std::atoi(version.GetString());
        TakeText(part->m_email, info->GetInputText6());
        TakeText(part->m_url, info->GetInputText7());
        TakeText(part->m_pluginsFolder, info->GetInputText11());
        // An all-zero id counts as not set and leaves the one from the preferences; if that is
        // zero too, the page draws a new one when it opens.
        if (const GUID guid = info->GetClassGuid(); !(guid == GUID{}))
            part->m_guid = guid;
        part->m_embedDlls = info->GetInputBool10();
        part->m_hostEditorResizing = info->GetInputBool8();
        part->m_createWavetableFiles = info->GetInputBool9();
    }
}

bool CExportVst::OnInitDialog()
{
    // Both pages are set up, not just the one shown: Finish stores the records of both formats, so
    // the ids drawn for the hidden page are kept too. The pages must be added before ShowPage,
    // which refuses an index without a page.
    AddPage(m_vst2Page, "VST2");
    AddPage(m_vst3Page, "VST3");
    ShowPage(CPreferences::Get().m_exportedVst3Last ? 1 : 0);
    // Taken from m_current after ShowPage, so that the marked tab matches the page shown.
    FindControl(kTabs)->index = m_current;
    return true;
}

void CExportVst::AddPage(CExportVstTab& page, const char* title)
{
    // The order of the calls gives the page number, 0 for VST 2 and 1 for VST 3, which
    // OnInitDialog and Finish rely on. The pages are members of the dialog, so the list holds
    // plain pointers and owns nothing.
    m_pages.push_back(&page);
    FindControl(kTabs)->items.push_back(title);
    page.OnInitDialog();
}

void CExportVst::ShowPage(int index)
{
    // An index out of range leaves the current page as it is.
    if (index < 0 || index >= static_cast<int>(m_pages.size()) || index == m_current)
        return;
    m_current = index;
}

CExportDialog* CExportVst::GetShownPage()
{
    // Null until the first page has been added.
    return m_current < static_cast<int>(m_pages.size()) ? m_pages[static_cast<std::size_t>(m_current)] : nullptr;
}

RECT CExportVst::GetPageRect() const
{
    return kPageArea;
}

void CExportVst::OnChosen(int id)
{
    if (id == kTabs)
        ShowPage(FindControl(kTabs)->index);
}

// Expects the calling page to have saved its controls, as Create does, because it reads nothing
// but the records. Without an engine the settings still reach the preferences.
void CExportVst::Finish(int action)
{
    m_action = action;
    if (CSynth* synth = EngineOf(m_module)) {
        CVstExportTargets stored;
        for (int i = 0; i < 4; ++i)
            stored.parts[i] = m_parts[i];
        synth->SetVstExportSettings(&m_module, stored);
    }
    CPreferences& preferences = CPreferences::Get();
    preferences.m_vst2[0] = m_parts[Vst2x32];
    preferences.m_vst2[1] = m_parts[Vst2x64];
    preferences.m_vst3[0] = m_parts[Vst3x32];
    preferences.m_vst3[1] = m_parts[Vst3x64];
    // Decides which tab OnInitDialog opens with next time.
    preferences.m_exportedVst3Last = m_current == 1;
    EndDialog(IDOK);
}

// ---- Unique ids ------------------------------------------------------------------------

unsigned UniqueIdSeed(int minute, int second, int millisecond)
{
    // Seconds and milliseconds together reach at most 59999, below the 100000 that a minute counts
    // for, so different times within the hour give different seeds. Minute 25, second 7 and
    // millisecond 42 give 2507042; the largest seed, 5959999, fits an int.
    return static_cast<unsigned>(minute * 100000 + second * 1000 + millisecond);
}

CString DrawUniqueId(unsigned seed)
{
    constexpr char kRefused[] = " !\"%&<>";
    // The same seed gives the same id with the same C library. This also restarts the rand
    // sequence for the rest of the program.
    std::srand(seed);
    // The text only provides four positions for SetAt to overwrite; none of its digits is kept as
    // such.
    CString id = "1234";
    for (int i = 0; i < 4; ++i) {
        char c = 0;
        do {
            // Gives codes 32 to 124, from the space to '|'. The seven refused characters are drawn
            // again, which leaves 86 possible ones.
            c = static_cast<char>(std::rand() % 93 + 32);
        } while (std::strchr(kRefused, c));
        id.SetAt(i, c);
    }
    return id;
}
