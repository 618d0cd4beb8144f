/*
 * Fills the preferences from their defaults and the registry, and writes them back, by walking the
 * preference table and acting on each row according to its kind. Defaults must come before a load,
 * since a value that cannot be read leaves its member as it stands. Load and Save take the same
 * path: the layout rows through one opening of the key, then the export rows, the window placement
 * and the remaining rows through a second. Only the process-wide object passes values on to the
 * model after loading.
 */
#include "engine/Preferences.h"

#include "engine/PreferenceTable.h"
#include "engine/RegistryKey.h"
#include "engine/TextUtils.h"
#include "model/ModelPreferences.h"
#include "model/RunMode.h"

#include <cstring>

namespace {

// Joins several lambdas into one object with all their call operators, so that std::visit picks
// the one whose parameter is the row's kind of field. A kind added to PreferenceField without a
// lambda for it does not compile.
template <class... Visitors>
struct Overloaded : Visitors... {
    using Visitors::operator()...;
};
// Spelt out for compilers without deduction for aggregates (the fuzzing
// build's clang).
template <class... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

// The std::get calls rely on the compile-time check beside the table, which ensures that the
// default matches the kind. GUID rows carry no default value and are set to zero here.
void ApplyDefault(CPreferences& prefs, const PreferenceRow& row)
{
    std::visit(Overloaded{
                   [&](BoolField field) { field(prefs) = std::get<bool>(row.defaultValue); },
                   [&](IntField field) { field(prefs) = std::get<int>(row.defaultValue); },
                   [&](FloatField field) { field(prefs) = static_cast<float>(std::get<double>(row.defaultValue)); },
                   [&](StringField field) { field(prefs) = std::get<StringDefault>(row.defaultValue)(); },
                   [&](GuidField field) { field(prefs) = GUID{}; },
               },
               row.field);
}

// Reads one value; the member's current value is the default.
void ReadRow(CRegistryKey& key, CPreferences& prefs, const PreferenceRow& row)
{
    // Since the current value serves as the default, a missing value changes nothing. For a bool,
    // a stored 2 reads as false, because only 1 counts as true.
    std::visit(Overloaded{
                   [&](BoolField field) { field(prefs) = key.ReadInt(row.name, field(prefs) ? 1 : 0) == 1; },
                   [&](IntField field) { field(prefs) = key.ReadInt(row.name, field(prefs)); },
                   [&](FloatField field) { field(prefs) = static_cast<float>(key.ReadDouble(row.name, field(prefs))); },
                   [&](StringField field) { field(prefs) = key.ReadString(row.name, field(prefs)); },
                   [&](GuidField field) {
                       // A text that is no GUID leaves the member as it was.
                       GUID guid{};
                       if (StringToGuid(key.ReadString(row.name, GuidToString(field(prefs))), guid))
                           field(prefs) = guid;
                   },
               },
               row.field);
}

void WriteRow(CRegistryKey& key, CPreferences& prefs, const PreferenceRow& row)
{
    std::visit(Overloaded{
                   [&](BoolField field) {
                       // The rule affects only what is stored: with m_showTagBar false and
                       // m_tagBarShown true, 1 is written and the member stays false.
                       bool value = field(prefs) || (row.rule == PreferenceRule::OrTagBarShown && prefs.m_tagBarShown);
                       key.WriteInt(row.name, value ? 1 : 0);
                   },
                   [&](IntField field) { key.WriteInt(row.name, field(prefs)); },
                   [&](FloatField field) { key.WriteDouble(row.name, field(prefs)); },
                   [&](StringField field) {
                       if (row.rule != PreferenceRule::SkipWhenEmpty || !field(prefs).IsEmpty())
                           key.WriteString(row.name, field(prefs));
                   },
                   [&](GuidField field) { key.WriteString(row.name, GuidToString(field(prefs))); },
               },
               row.field);
}

template <class RowAction>
void ForEachRow(PreferenceGroup group, RowAction action)
{
    for (const PreferenceRow& row : GetPreferenceTable())
        if (row.group == group)
            action(row);
}

bool OpenKey(CRegistryKey& key, bool create)
{
    return key.Open(CPreferences::GetRegistryKeyPath(), create, false);
}

// Copies the first four bytes out instead of casting the pointer, as a byte array need not be
// aligned for a LONG.
LONG PlacementLength(const BYTE (&block)[CPreferences::kWindowPlacementSize])
{
    LONG length = 0;
    std::memcpy(&length, block, sizeof length);
    return length;
}

} // namespace

namespace {

// The object Get returns, once its constructor has begun: its loads reach the model.
const CPreferences* g_processWide = nullptr;

} // namespace

CPreferences& CPreferences::Get()
{
    // Constructed once, thread-safely, and destroyed at process exit.
    static CPreferences preferences(ProcessWide{});
    return preferences;
}

CPreferences::CPreferences()
{
    // Most members have no initializer, so the defaults must be set before Load, which reads those
    // members as its fallback values.
    SetDefaults();
    Load();
}

CPreferences::CPreferences(ProcessWide)
{
    // Has to be set before Load, which compares this pointer to decide whether the model gets the
    // values.
    g_processWide = this;
    SetDefaults();
    Load();
}

void CPreferences::HandToModel() const
{
    ModelPreferences values;
    values.displayExactFloats = m_displayExactFloats;
    values.savePositionsAsBytes = m_savePositionsAsBytes;
    values.triggerLimitMode = m_triggerLimit;
    values.defaultZoom = m_defaultZoom;
    values.linkCurvature = m_linkCurvature;
    values.linksOnTop = m_linksOnTop;
    values.autoCloseProperties = m_autoCloseProperties;
    SetModelPreferences(values);
}

CString CPreferences::GetRegistryKeyPath()
{
    return "Software\\Ostrelworks\\Quillmere";
}

void CPreferences::SetDefaults()
{
    // Rows for the shared members name record [0] only, so the copy after the loop is what gives
    // them to record [1].
    for (const PreferenceRow& row : GetPreferenceTable())
        ApplyDefault(*this, row);
    // The 64-bit records have their own export flags and folders only.
    CopySharedExportMembers();
}

void CPreferences::CopySharedExportMembers()
{
    m_exe[1].CopySharedFrom(m_exe[0]);
    m_vst2[1].CopySharedFrom(m_vst2[0]);
    m_vst3[1].CopySharedFrom(m_vst3[0]);
}

void CPreferences::Load()
{
    LoadFromStore();
    // Runs even when the store was not read, so in the run modes without the editor the model
    // still gets the defaults. Other objects, such as those of tests, leave the model alone.
    if (this == g_processWide)
        HandToModel();
}

void CPreferences::LoadFromStore()
{
    if (IsPluginOrExportRunMode())
        return;
    CRegistryKey key;
    if (OpenKey(key, false))
        ForEachRow(PreferenceGroup::Layout, [&](const PreferenceRow& row) { ReadRow(key, *this, row); });
    CRegistryKey second;
    // Without the key, the export records, placement and remaining rows keep the values they had.
    if (!OpenKey(second, false))
        return;
    ForEachRow(PreferenceGroup::Export, [&](const PreferenceRow& row) { ReadRow(second, *this, row); });
    // Repeated after the export rows, because reading them may have changed shared members of
    // record [0].
    CopySharedExportMembers();
    m_windowPlacementRead = ReadWindowPosition(m_windowPlacement);
    ForEachRow(PreferenceGroup::Rest, [&](const PreferenceRow& row) { ReadRow(second, *this, row); });
}

void CPreferences::Save()
{
    if (IsPluginOrExportRunMode())
        return;
    CRegistryKey key;
    if (OpenKey(key, true))
        ForEachRow(PreferenceGroup::Layout, [&](const PreferenceRow& row) { WriteRow(key, *this, row); });
    CRegistryKey second;
    if (!OpenKey(second, true))
        return;
    ForEachRow(PreferenceGroup::Export, [&](const PreferenceRow& row) { WriteRow(second, *this, row); });
    // A block that was never set is all zeros, so its length is 0 and not 44; nothing is written
    // then, and a placement stored earlier survives.
    if (PlacementLength(m_windowPlacement) == kWindowPlacementSize)
        WriteWindowPosition(m_windowPlacement);
    ForEachRow(PreferenceGroup::Rest, [&](const PreferenceRow& row) { WriteRow(second, *this, row); });
}

namespace {

constexpr const char* kWindowPositionValue = "Window Position";

// Creates the key when it does not exist yet, so null means a failure and not merely a missing
// key. The caller closes the handle.
HKEY CreatePreferencesKey()
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, CPreferences::GetRegistryKeyPath(), 0, nullptr,
                                  REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, &disposition);
    return result == ERROR_SUCCESS ? key : nullptr;
}

} // namespace

bool ReadWindowPosition(BYTE (&block)[CPreferences::kWindowPlacementSize])
{
    HKEY key = CreatePreferencesKey();
    if (!key)
        return false;
    // Read into a local buffer first, so that a failure leaves the caller's block untouched.
    BYTE buffer[CPreferences::kWindowPlacementSize];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    LONG result = RegQueryValueExA(key, kWindowPositionValue, nullptr, &type, buffer, &size);
    RegCloseKey(key);
    // A shorter value is read successfully but with a smaller size, so the size is tested as well;
    // a longer one already fails in the query.
    if (result != ERROR_SUCCESS || size != sizeof buffer)
        return false;
    std::memcpy(block, buffer, sizeof buffer);
    return true;
}

bool WriteWindowPosition(const BYTE (&block)[CPreferences::kWindowPlacementSize])
{
    HKEY key = CreatePreferencesKey();
    if (!key)
        return false;
    LONG result = RegSetValueExA(key, kWindowPositionValue, 0, REG_BINARY, block, CPreferences::kWindowPlacementSize);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}
