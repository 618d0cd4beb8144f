/*
 * Holds the table that ties each stored preference to its registry name, its member of
 * CPreferences and its default. A row reaches its member through a small function whose return
 * type selects the kind of the row, so the code that sets defaults, reads and writes can handle
 * rows without knowing the members. Text defaults are functions too, because they are worked out
 * at run time while the table is a compile-time constant. A check at compile time keeps the
 * default of a row in step with the kind of its member.
 */
#include "engine/PreferenceTable.h"

#include "engine/Folders.h"
#include "engine/Preferences.h"
#include "model/RunMode.h"
#include "platform/Cp1252.h"
#include "platform/KnownFolders.h"

namespace {

// The member a row reads and writes.
// clang-format off
#define QM_FIELD(member) +[](CPreferences& p) -> auto& { return p.member; }
// clang-format on
// A fixed text default.
#define QM_TEXT(text) +[]() -> CString { return text; }

using enum PreferenceGroup;

// Shared by the 32-bit and 64-bit rows, so both exports start with the same folder.
CString ExeFolderDefault()
{
    // The plug-in and export run modes get an empty text, and the documents folder is not looked
    // up for them.
    return IsPluginOrExportRunMode() ? CString() : GetDocumentsFolder();
}
// Where Linux hosts look for the user's plug-ins: ~/.vst for VST 2 (LXVST),
// ~/.vst3 for VST 3. Without a home folder, the library's own folder.
CString UserPluginFolder(const char* name)
{
    // An empty home must be caught before the parts are joined: the result would otherwise be
    // "/.vst", a folder at the root of the file system.
    const std::string home = GetHomeFolder();
    // The home folder comes as UTF-8 and is converted to code page 1252 before the slash and the
    // name are appended, so "/home/user" with ".vst3" gives "/home/user/.vst3". The fallback
    // folder is used without conversion.
    return (home.empty() ? GetProgramFilesFolder(false) : Utf8ToCp1252(home)) + "/" + name;
}
// A row's text default takes no arguments, so each plug-in format needs a function of its own that
// fixes the folder name.
CString Vst2Folder()
{
    return UserPluginFolder(".vst");
}
CString Vst3Folder()
{
    return UserPluginFolder(".vst3");
}
// Runs whenever the defaults are applied, so the name follows GetProductName and is not fixed in
// the table.
CString ExeNameDefault()
{
    return GetProductName() + " Application";
}
// Used by the VST 2 and the VST 3 name rows alike; both formats start with the same plug-in name.
CString PluginNameDefault()
{
    return GetProductName() + " VST";
}

// A name is the exact key under which the value is stored: with another spelling, the value saved
// earlier is no longer found and the default applies. Rows of one group are handled in the order
// they stand here. Export rows marked "(64)" fill record [1], the others fill [0], from which
// CPreferences then copies the shared members. A default has to be written as a literal of the
// right kind: 8.0 for a float member and 8 for an int. To add a preference, declare its member in
// CPreferences and add one row here.
constexpr PreferenceRow kPreferenceTable[] = {
    {Layout, "Show Toolbox", QM_FIELD(m_showToolbox), true},
    {Layout, "Toolbox Size", QM_FIELD(m_toolboxSize), 320},
    {Layout, "Show Navigator", QM_FIELD(m_showNavigator), true},
    {Layout, "Navigator Size", QM_FIELD(m_navigatorSize), 300},
    {Layout, "Startup Option", QM_FIELD(m_startupOption), 0},
    {Layout, "Show Tag Bar", QM_FIELD(m_showTagBar), true, PreferenceRule::OrTagBarShown},
    {Layout, "Toolbox Scale", QM_FIELD(m_toolboxScale), 4.75},
    {Layout, "Trigger Limit", QM_FIELD(m_triggerLimit), 1000},
    {Layout, "Show Filter Pane", QM_FIELD(m_showFilterPane), true},

    {Export, "Export Exe", QM_FIELD(m_exe[0].m_export), true},
    {Export, "Export Exe (64)", QM_FIELD(m_exe[1].m_export), false},
    {Export, "Exe Folder", QM_FIELD(m_exe[0].m_exeFolder), ExeFolderDefault},
    {Export, "Exe Folder (64)", QM_FIELD(m_exe[1].m_exeFolder), ExeFolderDefault},
    {Export, "Icon Path", QM_FIELD(m_exe[0].m_iconPath), GetDefaultIconPath},
    {Export, "Icon Path (64)", QM_FIELD(m_exe[1].m_iconPath), GetDefaultIconPath},
    {Export, "Export VST", QM_FIELD(m_vst2[0].m_export), true},
    {Export, "Export VST (64)", QM_FIELD(m_vst2[1].m_export), false},
    {Export, "Plugins Folder", QM_FIELD(m_vst2[0].m_pluginsFolder), Vst2Folder},
    {Export, "Plugins Folder (64)", QM_FIELD(m_vst2[1].m_pluginsFolder), Vst2Folder},
    {Export, "Export VST3", QM_FIELD(m_vst3[0].m_export), true},
    {Export, "Export VST3 (64)", QM_FIELD(m_vst3[1].m_export), false},
    {Export, "VST3 Plugins Folder", QM_FIELD(m_vst3[0].m_pluginsFolder), Vst3Folder},
    {Export, "VST3 Plugins Folder (64)", QM_FIELD(m_vst3[1].m_pluginsFolder), Vst3Folder},
    {Export, "Last Exe Name", QM_FIELD(m_exe[0].m_exeName), ExeNameDefault},
    {Export, "Launch Exe on Completion", QM_FIELD(m_exe[0].m_launchOnCompletion), true},
    {Export, "Start exe full screen", QM_FIELD(m_exe[0].m_fullScreen), false},
    {Export, "Show MIDI and Audio devices menu", QM_FIELD(m_exe[0].m_devicesMenu), false},
    {Export, "Show the right click menu", QM_FIELD(m_exe[0].m_rightClickMenu), false},
    {Export, "Start the default audio on launch", QM_FIELD(m_exe[0].m_startDefaultAudio), true},
    {Export, "Allow ESC key to quit exported exe", QM_FIELD(m_exe[0].m_escQuits), true},
    {Export, "Show Exe loading screen", QM_FIELD(m_exe[0].m_loadingScreen), true},
    {Export, "Apply UPX Compression to Exes", QM_FIELD(m_exe[0].m_upxCompression), true},
    {Export, "EXE Embed all Dlls", QM_FIELD(m_exe[0].m_embedDlls), false},
    {Export, "EXE Create wavetable dat files", QM_FIELD(m_exe[0].m_createWavetableFiles), true},
    {Export, "VST Export Type", QM_FIELD(m_vst2[0].m_exportType), 0},
    {Export, "Last Plugins ID", QM_FIELD(m_vst2[0].m_pluginId), QM_TEXT("")},
    {Export, "Last Plugin Name", QM_FIELD(m_vst2[0].m_pluginName), PluginNameDefault},
    {Export, "Last Vendor Name", QM_FIELD(m_vst2[0].m_vendorName), GetProductName},
    {Export, "Last Plugin Version", QM_FIELD(m_vst2[0].m_pluginVersion), 1},
    {Export, "VST Embed all Dlls", QM_FIELD(m_vst2[0].m_embedDlls), false},
    {Export, "VST Create wavetable dat files", QM_FIELD(m_vst2[0].m_createWavetableFiles), true},
    {Export, "VST3 Export Type", QM_FIELD(m_vst3[0].m_exportType), 0},
    {Export, "Last VST3 Plugin Name", QM_FIELD(m_vst3[0].m_pluginName), PluginNameDefault},
    {Export, "Last VST3 Vendor Name", QM_FIELD(m_vst3[0].m_vendorName), GetProductName},
    {Export, "Last VST3 Email", QM_FIELD(m_vst3[0].m_email), QM_TEXT("info@example.com")},
    {Export, "Last VST3 URL", QM_FIELD(m_vst3[0].m_url), QM_TEXT("https://www.example.com")},
    {Export, "Last VST3 GUID", QM_FIELD(m_vst3[0].m_guid), std::monostate{}},
    {Export, "Last VST3 Plugin Version", QM_FIELD(m_vst3[0].m_pluginVersion), 1},
    {Export, "VST3 Embed all Dlls", QM_FIELD(m_vst3[0].m_embedDlls), false},
    {Export, "VST3 Host editor resizing", QM_FIELD(m_vst3[0].m_hostEditorResizing), false},
    {Export, "VST3 Create wavetable dat files", QM_FIELD(m_vst3[0].m_createWavetableFiles), true},

    {Rest, "Right-click Out of Module", QM_FIELD(m_rightClickOutOfModule), false},
    {Rest, "Enable Auto Recovery", QM_FIELD(m_enableAutoRecovery), false},
    {Rest, "Recovery Save Frequency", QM_FIELD(m_recoverySaveFrequency), 30},
    {Rest, "Enable Auto Link", QM_FIELD(m_enableAutoLink), true},
    {Rest, "Auto Complete", QM_FIELD(m_autoComplete), true},
    {Rest, "Complete Delay", QM_FIELD(m_completeDelay), 350},
    {Rest, "Default Zoom", QM_FIELD(m_defaultZoom), 8.0},
    {Rest, "Auto Link Proximity", QM_FIELD(m_autoLinkProximity), 8},
    {Rest, "Output Device", QM_FIELD(m_outputDevice), 0},
    {Rest, "Link Curvature", QM_FIELD(m_linkCurvature), 0.5},
    {Rest, "Navigator Updates", QM_FIELD(m_navigatorUpdates), 2},
    {Rest, "Show Experimental Components", QM_FIELD(m_showExperimentalComponents), false},
    {Rest, "Show Measurements in Pixels", QM_FIELD(m_showMeasurementsInPixels), true},
    {Rest, "Pgup Out of Module", QM_FIELD(m_pgupOutOfModule), 0},
    {Rest, "PC Kekbd MIDI Channel", QM_FIELD(m_pcKeyboardMidiChannel), 1},
    {Rest, "MRU List Size", QM_FIELD(m_mruListSize), 8},
    {Rest, "Compile as you type", QM_FIELD(m_compileAsYouType), false},
    {Rest, "Animate modules", QM_FIELD(m_animateModules), true},
    {Rest, "Auto close properties", QM_FIELD(m_autoCloseProperties), true},
    {Rest, "Module animation speed", QM_FIELD(m_moduleAnimationSpeed), 3},
    {Rest, "Links on top", QM_FIELD(m_linksOnTop), false},
    {Rest, "File Compression", QM_FIELD(m_fileCompression), true},
    {Rest, "Show Module Statistics", QM_FIELD(m_showModuleStatistics), false},
    {Rest, "Recovery Count", QM_FIELD(m_recoveryCount), 0},
    {Rest, "Enable Snapshots", QM_FIELD(m_enableSnapshots), false},
    {Rest, "Warn Overwrites", QM_FIELD(m_warnOverwrites), true},
    {Rest, "Display exact floats", QM_FIELD(m_displayExactFloats), false},
    {Rest, "Check for updates", QM_FIELD(m_checkForUpdates), true},
    {Rest, "Log actions for debugging", QM_FIELD(m_logActions), false},
    {Rest, "Last update checked", QM_FIELD(m_lastUpdateChecked), 0},
    {Rest, "Last max code size", QM_FIELD(m_lastMaxCodeSize), 500000},
    {Rest, "Recent Toolbox Items Size", QM_FIELD(m_recentToolboxItemsSize), 20},
    {Rest, "Save Positions as Bytes for conversion to V1", QM_FIELD(m_savePositionsAsBytes), false},
    {Rest, "Filter Types", QM_FIELD(m_filterTypes), QM_TEXT("1111111111111110100100100100100000")},
    {Rest, "ADV Ruby Interpreter On", QM_FIELD(m_rubyInterpreterOn), true},
    {Rest, "ADV Allow Start Audio", QM_FIELD(m_allowStartAudio), true},
    {Rest, "ADV Force On All Ruby Components", QM_FIELD(m_forceOnAllRubyComponents), false},
    {Rest, "ADV Force Off All Ruby Components", QM_FIELD(m_forceOffAllRubyComponents), false},
    {Rest, "Allow Save IO When Ruby Component Is Off", QM_FIELD(m_allowSaveIoWhenRubyOff), true},
    {Rest, "Toolbox Scroll Braking", QM_FIELD(m_toolboxScrollBraking), 0.7},
    {Rest, "Toolbox Scroll Sensitivity", QM_FIELD(m_toolboxScrollSensitivity), 1.0},
    {Rest, "Toolbox Dynamic Scrolling", QM_FIELD(m_toolboxDynamicScrolling), true},
    {Rest, "Toolbox Auto Cancel Filters", QM_FIELD(m_toolboxAutoCancelFilters), false},
    {Rest, "Focus Mode from File", QM_FIELD(m_focusModeFromFile), false},
    {Rest, "Ruby timeout", QM_FIELD(m_rubyTimeout), 8000},
    {Rest, "Grisbox", QM_FIELD(m_grisbox), QM_TEXT(""), PreferenceRule::SkipWhenEmpty},
    {Rest, "Override Initial Folder", QM_FIELD(m_overrideInitialFolder), true},
    {Rest, "Last Schematic Folder", QM_FIELD(m_lastSchematicFolder), QM_TEXT("")},
    {Rest, "Last Snippet Folder", QM_FIELD(m_lastSnippetFolder), QM_TEXT("")},
    {Rest, "Statusbar Resource Display", QM_FIELD(m_statusbarResourceDisplay), 0},
    {Rest, "Hide DLL Warning", QM_FIELD(m_hideDllWarning), 0},
    {Rest, "Exported VST3 last", QM_FIELD(m_exportedVst3Last), false},
};

#undef QM_FIELD
#undef QM_TEXT

// Every row's default is of its member's kind: bool, int, double (for a
// float), a text function, or none (the null GUID).
constexpr bool DefaultsMatchTheirMembers()
{
    // Indexed by the position of the row's kind in PreferenceField, giving the position its
    // default must have in PreferenceDefault. The two variants are not in the same order: a bool
    // member is kind 0 and its default is alternative 1, a float member is kind 2 and takes the
    // double at 3, and a GUID, kind 4, takes the monostate at 0. A change to the order of either
    // variant has to be followed here.
    constexpr std::size_t kDefaultOfField[] = {1, 2, 3, 4, 0};
    // A float row with the default 8 would hold an int, alternative 2, where 3 is expected, and
    // the function would answer false.
    for (const PreferenceRow& row : kPreferenceTable)
        if (kDefaultOfField[row.field.index()] != row.defaultValue.index())
            return false;
    return true;
}
// ApplyDefault takes the default out with std::get for the member's kind, which throws on a
// mismatch. Here such a row stops the build instead of failing when the preferences are first
// created.
static_assert(DefaultsMatchTheirMembers());

} // namespace

// The span refers to the constant table itself, which lives as long as the program, so callers may
// keep it and the references to its rows.
std::span<const PreferenceRow> GetPreferenceTable()
{
    return kPreferenceTable;
}
