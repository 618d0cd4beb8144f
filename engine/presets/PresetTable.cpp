// The preset table text of CInstPresetStorage: writing and reading.

#include "engine/presets/InstPresetFloat.h"
#include "engine/presets/InstPresetFloatArray.h"
#include "engine/presets/InstPresetStorage.h"
#include "engine/presets/InstPresetString.h"
#include "engine/presets/PresetReadBackups.h"

#include <algorithm>
#include <list>
#include <memory>

namespace {

constexpr const char* kTableMagic = "Preset Table Format";
constexpr const char* kOrderingTableMagic = "Preset Table Format with Ordering";
// "Float Array (8)" in one field: the type, a space, then the count.
constexpr const char* kArrayTypeWithCount = "Float Array (";
constexpr int kArrayTypeLength = 12; // "Float Array "

// A component of the kind the type names, without engine or parent, that
// reads the values of a line no component of the schematic takes; null for
// a type that is not a preset kind.
std::unique_ptr<CInstPresetBase> MakeDiscardingReader(CString type)
{
    // Works on the function's own copy, so " FLOAT " is accepted as "float" and the caller's text
    // stays as it was.
    type.Trim();
    type.MakeLower();
    if (type == "float")
        return std::make_unique<CInstPresetFloat>(CInstPresetFloat::kTypeId, nullptr, nullptr, 0, 0);
    if (type == "float array")
        return std::make_unique<CInstPresetFloatArray>(CInstPresetFloatArray::kTypeId, nullptr, nullptr, 0, 0);
    if (type == "string")
        return std::make_unique<CInstPresetString>(CInstPresetString::kTypeId, nullptr, nullptr, 0, 0);
    return nullptr;
}

// "Number of ... =" and an integer of at least 1.
void ReadCountLine(CPresetTextReader& text, const char* keyword)
{
    // The keywords may follow line breaks, but the number must stand on the same line as the "=",
    // because TakeInt skips only spaces and tabs.
    RequirePresetData(text.TakeKeyword(keyword) && text.TakeKeyword("="));
    const std::optional<int> count = text.TakeInt();
    RequirePresetData(count.has_value() && *count >= 1);
}

} // namespace

// Appends to text and returns the program count stated in its header. Without programs or
// components the text ends after the two count lines and names is left alone.
int CInstPresetStorage::WritePresetTable(CString& text, CStringVector& names, bool single)
{
    const PresetComponents components = CollectByOrder();
    const int programs = ProgramCountOf(components);
    const int written = single ? 1 : programs;
    text += kTableMagic;
    text.AppendFormat("\r\nNumber of programs = %d\r\nNumber of parameters = %d\r\n", written,
                      static_cast<int>(components.size()));
    if (programs <= 0 || components.empty())
        return written;
    text += "\r\nParameter\tType";
    PrepareNames(names, single, programs, CurrentProgramOf(components));
    for (const CString& name : names) {
        text += '\t';
        // Escaping keeps a tab or line break inside a name from starting a new column or row.
        text += EscapePresetText(name);
    }
    text += "\r\n";
    for (CInstPresetBase* component : components) {
        text += EscapePresetText(component->GetParameterName());
        text += '\t';
        text += component->GetPresetTypeName();
        text += '\t';
        component->WriteText(text, single);
        text += "\r\n";
    }
    return written;
}

// Rows are read straight into the components, so a failure halfway leaves earlier rows already
// applied; backups stands outside the try block and undoes them when false is returned. names
// grows only after the last row has been read.
bool CInstPresetStorage::ReadPresetTable(const CString& source, CStringVector& names, bool single)
{
    CPresetTextReader text(source);
    const PresetComponents components = CollectByOrder();
    CPresetReadBackups backups(components);
    try {
        // The plain magic is the beginning of this one: tried first, it would match both and leave
        // "with Ordering" to fail the next keyword.
        const bool ordering = text.TakeKeyword(kOrderingTableMagic);
        RequirePresetData(ordering || text.TakeKeyword(kTableMagic));
        // Neither count is used further.
        ReadCountLine(text, "Number of programs");
        ReadCountLine(text, "Number of parameters");
        RequirePresetData(text.TakeKeyword("Parameter") && text.TakeKeyword("Type"));
        RequirePresetData(!ordering || text.TakeKeyword("Order"));
        RequirePresetData(!components.empty());

        CStringVector read;
        // A line with fewer names gives fewer entries, since TakeField stays at the line break and
        // returns the empty fallback; names beyond the program count go with the rest of the line.
        for (int i = 0; i < ProgramCountOf(components); ++i)
            if (CString name = text.TakeField(CString()); !name.IsEmpty())
                read.push_back(name);
        text.SkipRestOfLine();

        // A matched component is erased, so it takes at most one row; of two with equal name and
        // type, the earlier takes the first row.
        std::list<std::pair<CString, CInstPresetBase*>> candidates;
        for (CInstPresetBase* component : components)
            candidates.emplace_back(component->GetParameterName(), component);
        for (;;) {
            text.SkipWhiteSpace();
            const CString name = text.TakeField(CString());
            if (CString(name).Trim().IsEmpty())
                break;
            CString type = text.TakeField(CString());
            // Consumed but not used, and taken before an array count is put back, which would
            // otherwise stand in front of it.
            if (ordering)
                text.TakeInt();
            if (StartsWithNoCase(type, kArrayTypeWithCount)) {
                // For "Float Array (8)" this puts "(8)" back in front of the values, where
                // ReadText starts.
                text.PutBack(type.Mid(kArrayTypeLength));
                type = "Float Array";
            }
            const auto match = std::find_if(candidates.begin(), candidates.end(), [&](const auto& candidate) {
                return candidate.first == name && candidate.second->GetPresetTypeName() == type;
            });
            if (match != candidates.end()) {
                match->second->ReadText(text, single);
                candidates.erase(match);
                continue;
            }
            // The row's values must still be consumed to reach the next row; an unknown type
            // refuses the whole table.
            const std::unique_ptr<CInstPresetBase> discard = MakeDiscardingReader(type);
            RequirePresetData(discard != nullptr);
            discard->ReadText(text, single);
        }
        names.insert(names.end(), read.begin(), read.end());
        backups.Keep();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
