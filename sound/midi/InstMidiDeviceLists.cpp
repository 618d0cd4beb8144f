/*
 * Publishes the size, names and free flags of a MIDI device table to linked components.
 * Construction takes the names and flags and registers with the table; later changes come back
 * through RefreshFlags, which triggers the flag output only on a difference. A trigger carries no
 * data: the values are read through the R2L methods. The name lists are shared by the whole
 * process, while the flags belong to the component.
 */
#include "sound/midi/InstMidiDeviceLists.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorOut.h"
#include "sound/midi/InstMidiDeviceSelectors.h"

namespace {

constexpr short kCountOutput = 0;
constexpr short kNamesOutput = 1;
constexpr short kFreeOutput = 2;

// The process's name lists; read on the GUI thread only.
StringArray InputNames;
StringArray OutputNames;

} // namespace

void ForgetMidiDeviceNames()
{
    InputNames.clear();
    OutputNames.clear();
}

// ---- Shared ---------------------------------------------------------------------------------

CInstMidiDeviceList::CInstMidiDeviceList(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

// Only an empty list is filled, so the first engine's names stay. If that engine has no entries
// the list remains empty, and the next component asks again.
void CInstMidiDeviceList::TakeNames()
{
    if (!GetEngine() || !SharedNames().empty())
        return;
    GetNames(SharedNames());
}

void CInstMidiDeviceList::RefreshFlags(bool fire)
{
    const int size = TableSize();
    IntArray flags(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        flags[static_cast<std::size_t>(i)] = IsFree(i) ? 1 : 0;
    // Compared before the old flags are overwritten: {1, 1} turning into {1, 0} fires, an
    // identical result does not. m_free is replaced before the trigger, so whoever reads the
    // output in response gets the new flags.
    const bool changed = flags != m_free;
    m_free = std::move(flags);
    if (fire && changed)
        if (CConnectorOut* output = GetOutput(kFreeOutput))
            output->Trigger(NewTriggerId());
}

void CInstMidiDeviceList::Initialise()
{
    CInst::Initialise();
    for (short o : {kCountOutput, kNamesOutput, kFreeOutput})
        if (CConnectorOut* output = GetOutput(o))
            output->Trigger(NewTriggerId());
}

void CInstMidiDeviceList::OnInserted()
{
    CInst::OnInserted();
    // The constructor registers too, but OnRemoved undoes that, so a component put back needs this
    // call.
    RegisterListener();
}

void CInstMidiDeviceList::OnRemoved()
{
    UnregisterListener();
    CInst::OnRemoved();
}

int CInstMidiDeviceList::R2L_GetInt(int /*id*/, short index)
{
    return index == kCountOutput ? TableSize() : 0;
}

StringArray* CInstMidiDeviceList::R2L_GetStringArray(int /*id*/, short index)
{
    return index == kNamesOutput ? &SharedNames() : nullptr;
}

IntArray* CInstMidiDeviceList::R2L_GetIntArray(int /*id*/, short index)
{
    // The pointer leads to the member itself, whose contents the next RefreshFlags replaces.
    return index == kFreeOutput ? &m_free : nullptr;
}

// ---- Either table --------------------------------------------------------------------------

template <class Table>
TMidiDeviceList<Table>::TMidiDeviceList(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstMidiDeviceList(typeId, engine, parent, x, y), TMidiTableClient<Table>(engine, *this)
{
    // These calls reach virtual methods that are still pure in the base class, so they belong in
    // this constructor and not in that of CInstMidiDeviceList.
    TakeNames();
    RefreshFlags(false);
    this->Register();
}

template <class Table>
TMidiDeviceList<Table>::~TMidiDeviceList()
{
    this->Unregister();
}

template <>
StringArray& TMidiDeviceList<CMidiInputTable>::SharedNames()
{
    return InputNames;
}

template <>
StringArray& TMidiDeviceList<CMidiOutputTable>::SharedNames()
{
    return OutputNames;
}

// The template's constructor and destructor are defined only here, so another table type would
// need its own instantiation and its own SharedNames.
template class TMidiDeviceList<CMidiInputTable>;
template class TMidiDeviceList<CMidiOutputTable>;

REGISTER_COMPONENT_CLASS(CInstMidiInDevices, CreateComponentOf<CInstMidiInDevices>);
REGISTER_COMPONENT_CLASS(CInstMidiOutDevices, CreateComponentOf<CInstMidiOutDevices>);
