#pragma once

// What the wireless transmitter and receiver share: their flag bits, the
// retired type ids and record gates, and small list helpers.

#include "model/ConnectorType.h"
#include "model/ConnectorTypeId.h"
#include "model/Inst.h"
#include "model/InstCustom.h"

#include <algorithm>
#include <vector>

namespace wireless {

template <class T>
inline void Remove(std::vector<T*>& list, T* entry)
{
    const auto found = std::find(list.begin(), list.end(), entry);
    if (found != list.end())
        list.erase(found);
}

template <class T>
inline bool Has(const std::vector<T*>& list, T* entry)
{
    return std::find(list.begin(), list.end(), entry) != list.end();
}

constexpr short kPresetTransmitterTypeId = 202;
constexpr short kViewTransmitterTypeId = 187;
constexpr WORD kBooleanFlagsVersion = 60; // before it the flags byte was a boolean
constexpr WORD kReceiverPathsVersion = 101;
constexpr WORD kOrderIndexVersion = 58;
constexpr short kPresetReceiverTypeId = 203;
constexpr short kViewReceiverTypeId = 188;
constexpr short kPropertiesGuiTypeId = 1192;
constexpr short kRetiredPropertiesGuiTypeId = 400;
constexpr short kPastedOrderStep = 10000;    // a receiver inserted outside loading sorts after the others
constexpr short kDuplicateOrderStep = 30000; // and a duplicate further on (16-bit, wrapping)
constexpr LPCSTR kPropertiesLabel = "Properties";
constexpr LPCSTR kNotWirelessText = "Error: loading wireless - found non wireless in (Type: %d, Path: %s)";

enum TransmitterFlags : BYTE { wfFixed = 1, wfFloatStream = 2, wfBooleanStream = 4, wfDoubleStream = 8 };

struct RetiredTypeRow {
    int stored;
    int current;
};
constexpr RetiredTypeRow kRetiredInputTypes[] = {{26, ctPoly}, {19, ctNone}, {10, ctFloatArray}};

inline int CurrentInputType(int stored)
{
    for (const RetiredTypeRow& row : kRetiredInputTypes)
        if (row.stored == stored)
            return row.current;
    return stored;
}

inline bool ActsAs(BYTE flags, BYTE bit, int type, int typeClass)
{
    return (flags & bit) || (!(flags & wfFixed) && IsConnectorTypeOfClass(type, typeClass));
}

inline bool IsQuietType(int type)
{
    return IsConnectorTypeOfClass(type, ctcAnyStream) || type == ctView || type == ctTrigger || type == ctPreset;
}

// The module names from the root down to component, "[noname]" for unnamed ones.
inline CString ModulePathName(CInst* component)
{
    CString path;
    for (CInstCustom* module = component ? component->GetParent() : nullptr; module; module = module->GetParent()) {
        const CString name = module->GetLabel().IsEmpty() ? CString("[noname]") : module->GetLabel();
        path = path.IsEmpty() ? name : name + "\\" + path;
    }
    return path;
}

inline short Wrap16(int value)
{
    return static_cast<short>(static_cast<unsigned short>(value));
}

inline bool IsPropertiesPanelPort(CInst* component)
{
    return component
           && (component->GetTypeId() == kPropertiesGuiTypeId || component->GetTypeId() == kRetiredPropertiesGuiTypeId);
}

inline bool IsFixedMonoOrPolyType(BYTE flags, int type)
{
    if (!(flags & wfFixed))
        return false;
    return (!(flags & wfFloatStream) && IsConnectorTypeOfClass(type, ctcFloatStream))
           || (!(flags & wfBooleanStream) && IsConnectorTypeOfClass(type, ctcBooleanStream))
           || (!(flags & wfDoubleStream) && IsConnectorTypeOfClass(type, ctcDoubleStream));
}

// The index path from start down to target, innermost entry first (as
// CModuleRef::ResolvePath follows it, from the last entry): at each level
// the position in the module's contents, or for a member of a hidden port
// set its entry behind the visible components. False when target is not
// below start.
inline bool PathFromModule(CInst* target, CInstCustom* start, std::vector<int>& path)
{
    path.clear();
    for (CInst* step = target; step; step = step->GetParent()) {
        CInstCustom* module = step->GetParent();
        if (!module)
            return false;
        int entry = module->GetPortSetEntry(step);
        if (entry < 0) {
            CModuleContents& contents = module->GetContents();
            for (int i = 0; i < contents.GetComponentCount() && entry < 0; ++i)
                if (contents.GetComponent(i) == step)
                    entry = i;
        }
        if (entry < 0)
            return false;
        path.push_back(entry);
        if (module == start)
            return true;
    }
    return false;
}

} // namespace wireless
