#pragma once

// The vendors' libraries that some component families need and the system
// does not carry (FTDI, LabJack, Netvox ZigBee, the OWL bridge, OpenCV,
// Phidgets, VLC, the joystick layer, Ximea, the Wii remote layer). A
// group check loads its group's libraries by name before a component
// opens a device; a group that is missing is reported once per process,
// and the component then works without it. Exports warn, per group, about the libraries that the
// exported schematic will need on the user's machine.
//
// GUI thread only (component set-up, exports): the warned flags and the
// tables have no lock.

#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <array>
#include <functional>
#include <map>

class CInstCustom;
class CPreferences;

enum class OptionalDllGroup {
    Ftdi,
    LabJack,
    ZigBee,
    OpenCv,
    Owl,
    Phidgets,
    VlcAudio,
    VlcVideo,
    XInput,
    Ximea,
    Wiimote
};

struct OptionalDllGroupRow {
    OptionalDllGroup group;
    std::array<const char*, 4> libraries; // loaded in this order; null ends the list
    int messageId;                        // the string id of the missing-library message
    const char* message;
};

// The groups in the order above.
const std::array<OptionalDllGroupRow, 11>& GetOptionalDllGroups();
const OptionalDllGroupRow& GetOptionalDllGroupRow(OptionalDllGroup group);

// True when every library of the group loads (loaded libraries stay
// loaded). Otherwise false, after a message box with the group's message
// when showMessage is set and, with once, the group has not been reported
// in this process yet.
bool CheckOptionalDlls(OptionalDllGroup group, bool showMessage, bool once);

// Reports the group as missing when its libraries load but what is built
// on them does not (a module of ours over them): the group's message, once
// per process, as a failed check shows it.
void ReportOptionalDllGroupMissing(OptionalDllGroup group);

// The check behind the group checks, for a row of libraries of the
// caller's and its own warned flag.
bool CheckOptionalDllRow(const OptionalDllGroupRow& row, bool& warned, bool showMessage, bool once);

// Whether the group has been reported in this process. Tests that made a
// group report put the flags back with ResetOptionalDllWarnings.
bool IsOptionalDllGroupWarned(OptionalDllGroup group);
void ResetOptionalDllWarnings();

// The export warning per required-library bit (RequiredDll, Inst.h), in
// ascending bit order: bit -> the string id of the warning text.
const std::map<DWORD, int>& GetRequiredDllWarningTable();
CString GetRequiredDllWarningText(int textId);

// The editor's warning dialog: shows the text modally and answers whether
// the user ticked its "don't show again" box.
using DllWarningDialog = std::function<bool(int textId, const CString& text)>;

// Shows the export warnings of the module tree for the groups that the
// preference "Hide DLL Warning" does not hide, and stores the groups the
// user hid now in the preference (saving the preferences). True when at
// least one group is needed (shown now or hidden).
bool ShowDllWarning(CInstCustom& module, const DllWarningDialog& dialog, CPreferences& preferences);
// The walk behind it: components in contents order, modules recursed into
// (their own answer is not asked), until every bit is handled.
void CollectRequiredDllWarnings(CInstCustom& module, DWORD& handled, DWORD& hidden, const DllWarningDialog& dialog);
