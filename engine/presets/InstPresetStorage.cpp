/*
 * Gathers the preset components behind output 0 and turns their programs into a chunk and back.
 * Writing and reading both walk the components by ascending order value, so a record finds its
 * component by position and is checked by type. A read changes the stored programs in place, with
 * backups behind it, and gives the program to select or -1. RunPresetRead puts such a read inside
 * the engine's change bracket and then has the components reload their live values.
 */
#include "engine/presets/InstPresetStorage.h"

#include "engine/Synth.h"
#include "engine/presets/InstPresetBase.h"
#include "engine/presets/PresetChunk.h"
#include "engine/presets/PresetReadBackups.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "platform/Archive.h"
#include "sound/EngineMutex.h"

#include <algorithm>
#include <cstring>

PresetComponents CInstPresetStorage::CollectPresetComponents()
{
    InstList reached;
    if (CConnectorOut* output = GetOutput(0))
        output->GetPresetInsts(reached);
    PresetComponents components;
    for (CInst* component : reached)
        if (auto* preset = dynamic_cast<CInstPresetBase*>(component))
            components.push_back(preset);
    return components;
}

PresetComponents CInstPresetStorage::CollectForHost()
{
    PresetComponents components = CollectPresetComponents();
    // The host flag is taken once per component before sorting, because it can come from an input
    // and must not change between comparisons. Host parameters with orders 5 and 2 and another
    // component with order 1 come out as 2, 5, 1.
    std::vector<std::pair<bool, CInstPresetBase*>> keyed;
    for (CInstPresetBase* component : components)
        keyed.emplace_back(component->IsHostParameter(), component);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first;
        return a.second->GetOrder() < b.second->GetOrder();
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        components[i] = keyed[i].second;
    return components;
}

PresetComponents CInstPresetStorage::CollectByOrder()
{
    PresetComponents components = CollectPresetComponents();
    std::stable_sort(components.begin(), components.end(),
                     [](CInstPresetBase* a, CInstPresetBase* b) { return a->GetOrder() < b->GetOrder(); });
    return components;
}

int CInstPresetStorage::ProgramCountOf(const PresetComponents& components)
{
    return components.empty() ? 0 : components.front()->GetProgramCount();
}

int CInstPresetStorage::CurrentProgramOf(const PresetComponents& components)
{
    return components.empty() ? 0 : components.front()->GetCurrentProgram();
}

void CInstPresetStorage::PrepareNames(CStringVector& names, bool single, int programCount, int currentProgram)
{
    if (single) {
        // Names A, B, C with current program 1 give B; a lone name is taken whatever the current
        // program is.
        CString name = "Program";
        if (names.size() == 1)
            name = names.front();
        else if (currentProgram >= 0 && currentProgram < static_cast<int>(names.size()))
            name = names[static_cast<std::size_t>(currentProgram)];
        names.assign(1, name);
        return;
    }
    // The one name A for three programs becomes A, Program 1, Program 2. The resize below cuts
    // surplus names and leaves none for a count of 0.
    for (int i = static_cast<int>(names.size()); i < programCount; ++i)
        names.push_back(FormatString("Program %d", i));
    names.resize(static_cast<std::size_t>(std::max(programCount, 0)));
}

int CInstPresetStorage::WriteChunk(CArchive& ar, CStringVector& names, bool single, bool liveCurrent)
{
    const PresetComponents components = CollectByOrder();
    const int programs = ProgramCountOf(components);
    const int current = CurrentProgramOf(components);
    ar.Write(single ? kProgramChunkTag : kBankChunkTag, 4);
    ar << kChunkFormatVersion << (single ? 1 : programs) << current;
    // Has to come before the loop: it brings names to exactly the count written above, 1 or
    // programs, and the reader takes that many names before the records.
    PrepareNames(names, single, programs, current);
    for (const CString& name : names)
        ar << name;
    ar << static_cast<int>(components.size());
    for (CInstPresetBase* component : components) {
        ar << component->GetPresetType();
        component->WriteChunkData(ar, single, liveCurrent);
    }
    return programs;
}

int CInstPresetStorage::ReadChunk(CArchive& ar, CStringVector& names, bool single)
{
    const PresetComponents components = CollectByOrder();
    const int programs = ProgramCountOf(components);
    int current = CurrentProgramOf(components);
    // Made before the first component reads. A failed check or archive error leaves through the
    // catch without reaching Keep, and the stored programs go back to what they were.
    CPresetReadBackups backups(components);
    try {
        char tag[4] = {};
        RequirePresetData(ar.Read(tag, sizeof tag) == sizeof tag
                          && std::memcmp(tag, single ? kProgramChunkTag : kBankChunkTag, sizeof tag) == 0);
        int version = 0, count = 0;
        ar >> version >> count;
        RequirePresetData(version == 1 || version == 2);
        // Version 1 has no current program in its header, so the components' own one stays the
        // result.
        if (version == 2)
            ar >> current;
        // The result is the program to select, and a negative one refuses
        // the chunk: refused here, before any component has read, as is
        // one that is none of the programs.
        RequirePresetData(current >= 0 && current < std::max(programs, 1));
        // A bank may hold fewer programs than the components have, but not more: with 8 programs,
        // counts 1 to 8 pass.
        RequirePresetData(single ? count == 1 : count >= 1 && count <= programs);
        CStringVector read;
        for (int i = 0; i < count; ++i) {
            CString name;
            ar >> name;
            read.push_back(name);
        }
        int records = 0;
        ar >> records;
        RequirePresetData(records >= 0);
        for (std::size_t i = 0; i < components.size(); ++i) {
            CInstPresetBase* component = components[i];
            // Components past the last record take their defaults: 3 records for 5 components
            // reset the last two.
            if (static_cast<int>(i) >= records) {
                component->ResetToDefault(single);
                continue;
            }
            int type = 0;
            ar >> type;
            RequirePresetData(type == component->GetPresetType());
            component->ReadChunkData(ar, single, version);
        }
        // Reached once all components are done, so a refused chunk adds no names.
        names.insert(names.end(), read.begin(), read.end());
        backups.Keep();
        return current;
    } catch (const std::exception&) {
        // A short or damaged chunk: the archive's errors and the checks' alike.
        return -1;
    }
}

void CInstPresetStorage::RunPresetRead(int optionsInput, int id, const std::function<int()>& read,
                                       const std::function<void()>& after)
{
    CSynth* synth = GetSynth();
    if (!synth) {
        read();
        return;
    }
    CConnectorIn* optionsIn = GetInput(optionsInput);
    const CChangeOptions options(optionsIn ? optionsIn->GetInt(id) : 0);
    synth->BeginChange(true, options.mute, options.discardPolyCode);
    int program = 0;
    {
        // EngineMutex is held for the read alone and released before the broadcast and the outputs
        // run.
        CEngineLock lock;
        program = read();
    }
    // Forced, since the program may be the one already selected while its stored value is new. A
    // result of -1 is out of range for the components, which then keep their live values.
    if (CConnectorOut* presets = GetOutput(0))
        presets->SetCurrentProg(program, true);
    after();
    synth->EndChange(true, options.mute, true, options.rebuild);
}

CStringVector CInstPresetStorage::ReadNamesInput(int index, int id)
{
    CStringVector names;
    if (CConnectorIn* input = GetInput(index))
        SplitString(input->GetString(id), names, ",", true, true);
    return names;
}

void CInstPresetStorage::TriggerOutput(int index, int id)
{
    if (CConnectorOut* output = GetOutput(index))
        output->Trigger(id);
}
