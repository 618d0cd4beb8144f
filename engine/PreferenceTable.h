#pragma once

// The table of stored preferences: one row per registry value, in the order
// in which the values are read and written.

#include "platform/CString.h"
#include "platform/Guid.h"

#include <span>
#include <variant>

class CPreferences;

enum class PreferenceGroup {
    Layout, // the first opening of the key
    Export, // the second opening: the export records
    Rest,   // the second opening, after "Window Position"
};

// How a row is written beyond its kind.
enum class PreferenceRule {
    Plain,
    OrTagBarShown, // stored as true while the tag bar is shown
    SkipWhenEmpty, // an empty text is not written
};

// Each kind maps the preferences object to its member. Bools are 4-byte
// values that read as true only when exactly 1; floats are stored as 8-byte
// doubles; GUIDs as their registry text.
using BoolField = bool& (*)(CPreferences&);
using IntField = int& (*)(CPreferences&);
using FloatField = float& (*)(CPreferences&);
using StringField = CString& (*)(CPreferences&);
using GuidField = GUID& (*)(CPreferences&);
using PreferenceField = std::variant<BoolField, IntField, FloatField, StringField, GuidField>;

// Text defaults depend on the folders of the running program.
using StringDefault = CString (*)();
// GUIDs default to the null GUID (monostate).
using PreferenceDefault = std::variant<std::monostate, bool, int, double, StringDefault>;

struct PreferenceRow {
    PreferenceGroup group;
    const char* name;
    PreferenceField field;
    PreferenceDefault defaultValue;
    PreferenceRule rule = PreferenceRule::Plain;
};

std::span<const PreferenceRow> GetPreferenceTable();
