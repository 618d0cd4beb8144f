/*
 * Checks whether the libraries behind optional component families can be loaded, and warns at
 * export about those a schematic needs. The two halves use separate tables: kGroups is indexed by
 * group and pairs with the warned flags, while kWarnings is keyed by required-library bit. A group
 * check loads the row's libraries and shows its message on failure, with the flag limiting
 * repeats. The export side walks the module tree, gathers the bits its components ask for, and
 * keeps the user's hidden groups in the preferences.
 */
#include "engine/OptionalDlls.h"

#include "engine/Preferences.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "platform/DynamicLibrary.h"
#include "platform/MessageBox.h"

namespace {

using enum OptionalDllGroup;

// The Linux libraries that stand in for the vendors' Windows DLLs, by the
// names the dynamic loader finds them under. The VLC plug-ins are not
// listed: libvlc finds and loads them itself from its own folder.
// Messages: string resources 19210 to 19220.
constexpr std::array<OptionalDllGroupRow, 11> kGroups = {{
    {Ftdi, {"libftdi1.so.2"}, 19210, "DMX devices need the FTDI library (libftdi1.so.2), which is not installed."},
    {LabJack,
     {"liblabjackud.so"},
     19211,
     "LabJack devices need the LabJack UD driver (liblabjackud.so), which is not installed."},
    {ZigBee,
     {"libZBDevice.so"},
     19212,
     "ZigBee sensors need the Netvox library (libZBDevice.so), which is not installed."},
    {OpenCv,
     {"libopencv_core.so.406", "libopencv_imgproc.so.406", "libopencv_videoio.so.406"},
     19213,
     "Camera and image components need OpenCV 4.6 (libopencv_core, libopencv_imgproc, libopencv_videoio), which is "
     "not installed."},
    {Owl, {"libtheowl.so"}, 19214, "The OWL device needs its bridge library (libtheowl.so), which is not installed."},
    {Phidgets,
     {"libphidget21.so.0"},
     19215,
     "Phidgets need the Phidget 21 library (libphidget21.so.0), which is not installed."},
    {VlcAudio,
     {"libvlc.so.5", "libvlccore.so.9"},
     19216,
     "VLC audio needs libvlc 3 (libvlc.so.5, libvlccore.so.9), which is not installed."},
    {VlcVideo,
     {"libvlc.so.5", "libvlccore.so.9"},
     19217,
     "VLC video needs libvlc 3 (libvlc.so.5, libvlccore.so.9), which is not installed."},
    {XInput, {"libevdev.so.2"}, 19218, "Game controllers need libevdev (libevdev.so.2), which is not installed."},
    {Ximea,
     {"libm3api.so.2"},
     19219,
     "Ximea cameras need the Ximea camera library (libm3api.so.2), which is not installed."},
    {Wiimote, {"libxwiimote.so.2"}, 19220, "Wii remotes need libxwiimote (libxwiimote.so.2), which is not installed."},
}};

// Set once a group's message has been shown; never cleared in a process.
std::array<bool, kGroups.size()> warned{};

// Export warnings by required-library bit: bit, text id (string
// resources 7500 to 7508), text.
struct WarningRow {
    DWORD bit;
    int textId;
    const char* text;
};

constexpr WarningRow kWarnings[] = {
    {rdOpenCv, 7503, "This schematic uses OpenCV components: the computer it runs on needs OpenCV 4.6."},
    {rdPhidgets, 7505,
     "This schematic uses Phidgets components: the computer it runs on needs the Phidget 21 library."},
    {rdDirectInput, 7507, "This schematic uses game controllers: the computer it runs on needs libevdev."},
    {rdVlc, 7506, "This schematic uses VLC video: the computer it runs on needs libvlc 3."},
    {rdLabJack, 7501, "This schematic uses LabJack components: the computer it runs on needs the LabJack driver."},
    {rdXimea, 7508, "This schematic uses a Ximea camera: the computer it runs on needs the Ximea camera library."},
    {rdNetvox, 7502, "This schematic uses ZigBee sensors: the computer it runs on needs the Netvox library."},
    {rdOwlBridge, 7504, "This schematic uses the OWL device: the computer it runs on needs its bridge library."},
    {rdFtdi, 7500, "This schematic uses DMX components: the computer it runs on needs the FTDI library (libftdi1)."},
};

// Nine bits, as many as kWarnings has rows. Once handled contains them all, no further component
// can add a warning and the walk ends.
constexpr DWORD kAllRequiredDlls = 0x1FF;

// The enumerator's value is the index into both kGroups and warned, so the rows must stay in the
// order of OptionalDllGroup.
std::size_t IndexOf(OptionalDllGroup group)
{
    return static_cast<std::size_t>(group);
}

} // namespace

const std::array<OptionalDllGroupRow, 11>& GetOptionalDllGroups()
{
    return kGroups;
}

const OptionalDllGroupRow& GetOptionalDllGroupRow(OptionalDllGroup group)
{
    return kGroups[IndexOf(group)];
}

// Tries the row's names in order and gives up at the first that does not load; names loaded before
// it are not released. The caller owns the flag, which lets a row outside kGroups use the same
// logic.
bool CheckOptionalDllRow(const OptionalDllGroupRow& row, bool& warnedFlag, bool showMessage, bool once)
{
    bool loaded = true;
    for (const char* library : row.libraries) {
        if (!library)
            break;
        if (!LoadLibraryA(library)) {
            loaded = false;
            break;
        }
    }
    if (loaded)
        return true;
    // With once false the message appears at each failed check, whatever the flag says.
    if (!showMessage || (once && warnedFlag))
        return false;
    // Set whenever the message is shown, even with once false, so a later check with once set
    // stays silent.
    warnedFlag = true;
    AfxMessageBox(row.message, MB_OK);
    return false;
}

bool CheckOptionalDlls(OptionalDllGroup group, bool showMessage, bool once)
{
    return CheckOptionalDllRow(GetOptionalDllGroupRow(group), warned[IndexOf(group)], showMessage, once);
}

void ReportOptionalDllGroupMissing(OptionalDllGroup group)
{
    // The same flag as in CheckOptionalDlls: a group already reported by a failed check is not
    // reported again here, nor the other way round.
    bool& flag = warned[IndexOf(group)];
    if (flag)
        return;
    flag = true;
    AfxMessageBox(GetOptionalDllGroupRow(group).message, MB_OK);
}

bool IsOptionalDllGroupWarned(OptionalDllGroup group)
{
    return warned[IndexOf(group)];
}

void ResetOptionalDllWarnings()
{
    warned.fill(false);
}

const std::map<DWORD, int>& GetRequiredDllWarningTable()
{
    // Built at the first call. The map sorts by bit, which kWarnings does not, and so fixes the
    // order in which one component's warnings appear.
    static const std::map<DWORD, int> table = [] {
        std::map<DWORD, int> rows;
        for (const WarningRow& row : kWarnings)
            rows.emplace(row.bit, row.textId);
        return rows;
    }();
    return table;
}

CString GetRequiredDllWarningText(int textId)
{
    for (const WarningRow& row : kWarnings)
        if (row.textId == textId)
            return row.text;
    return CString();
}

// handled and hidden are shared by the whole recursion: a bit handled in one module is not asked
// about again in a later one. A nested module contributes through its contents alone.
void CollectRequiredDllWarnings(CInstCustom& module, DWORD& handled, DWORD& hidden, const DllWarningDialog& dialog)
{
    CModuleContents& contents = module.GetContents();
    for (int i = 0; i < contents.GetComponentCount() && (handled & kAllRequiredDlls) != kAllRequiredDlls; ++i) {
        CInst* component = contents.GetComponent(i);
        if (!component)
            continue;
        if (component->IsModule()) {
            CollectRequiredDllWarnings(*static_cast<CInstCustom*>(component), handled, hidden, dialog);
            continue;
        }
        // Taken once per component; bits already handled, which include those hidden earlier, drop
        // out here.
        const DWORD need = component->GetRequiredDlls() & ~handled;
        for (const auto& [bit, textId] : GetRequiredDllWarningTable()) {
            if (!(need & bit))
                continue;
            // Without a dialog the bit still counts as handled but is not hidden.
            if (dialog && dialog(textId, GetRequiredDllWarningText(textId)))
                hidden |= bit;
            handled |= bit;
        }
    }
}

bool ShowDllWarning(CInstCustom& module, const DllWarningDialog& dialog, CPreferences& preferences)
{
    DWORD hidden = static_cast<DWORD>(preferences.m_hideDllWarning);
    // Starting from the hidden bits keeps those groups from being shown again.
    DWORD handled = hidden;
    CollectRequiredDllWarnings(module, handled, hidden, dialog);
    // The preferences are saved only when the user hid another group during this walk.
    if (hidden != static_cast<DWORD>(preferences.m_hideDllWarning)) {
        preferences.m_hideDllWarning = static_cast<int>(hidden);
        preferences.Save();
    }
    return handled > 0;
}
