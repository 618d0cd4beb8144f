/*
 * Drives the interface kit boards from one table, so that a board differs from the others only by
 * its row. The constructor finds the row by type id and copies its two routes into the callbacks,
 * where the handlers read them without touching the component. Boolean inputs go the other way,
 * from L2R_TriggerId straight to the board's digital outputs.
 */
#include "components/hardware/phidgets/InstPhidgetsIfKit.h"

#include "components/data/memory/MemPins.h"
#include "model/ComponentFactory.h"

namespace {

// These index the routes array, so their order must match the one the constructor fills in.
enum Route { routeSensors, routeInputs };
constexpr int kFirstOutputInput = 2;

constexpr auto kCreate = &PhidgetLibrary::createInterfaceKit;

// Sets the change trigger of every reported sensor, then reports the attach.
int OnIfKitAttach(PhidgetHandle device, void* user)
{
    PhidgetsCallbacks& callbacks = PhidgetsCallbacks::Of(user);
    // Boards with a sensor count of 0 skip the loop and only report the attach.
    for (int sensor = 0; sensor < callbacks.routes[routeSensors].count; ++sensor)
        callbacks.library->ifKitSetSensorChangeTrigger(device, sensor, 1);
    callbacks.Post(std::make_unique<SyncEventBool>(true, 0));
    return 0;
}

// Columns: type id, name, device ids, digital outputs, sensors (count,
// output of sensor 0), digital inputs (count, output of input 0).
constexpr IfKitRow kIfKits[] = {
    {566, "Phidgets 0/0/4", {kCreate, {64}, OnIfKitAttach}, 4, {0, 0}, {0, 0}},
    {565, "Phidgets 0/0/8", {kCreate, {129}, OnIfKitAttach}, 8, {0, 0}, {0, 0}},
    {564, "Phidgets 0/16/16", {kCreate, {68}, OnIfKitAttach}, 16, {0, 0}, {16, 1}},
    {1026, "Phidgets 2/2/2", {kCreate, {54}, OnIfKitAttach}, 2, {2, 1}, {2, 3}},
    {645, "Phidgets 8/8/8", {kCreate, {69, 125}, OnIfKitAttach}, 8, {8, 1}, {8, 9}},
    {568, "Phidgets Touch", {kCreate, {119, 118}, OnIfKitAttach}, 0, {1, 3}, {2, 1}},
};

} // namespace

const IfKitRow& CInstPhidgetsIfKit::RowOf(short typeId)
{
    for (const IfKitRow& row : kIfKits)
        if (row.typeId == typeId)
            return row;
    // An unknown type id falls back to the first row, so the returned reference is valid for any
    // id.
    return kIfKits[0];
}

CInstPhidgetsIfKit::CInstPhidgetsIfKit(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, engine, parent, x, y, RowOf(typeId).kind), m_row(RowOf(typeId))
{
    // Filled in before any Open can register the handlers that use them.
    Callbacks().routes = {m_row.sensors, m_row.inputs};
}

void CInstPhidgetsIfKit::RegisterHandlers(const PhidgetLibrary& library)
{
    PhidgetHandle device = GetDeviceHandle();
    library.ifKitSetOnSensorChange(device, PostRoutedInt<routeSensors>, &Callbacks());
    library.ifKitSetOnInputChange(device, PostRoutedBool<routeInputs>, &Callbacks());
}

void CInstPhidgetsIfKit::L2R_TriggerId(int id, short index)
{
    // On the 8/8/8 board inputs 2 to 9 become outputs 0 to 7. Inputs 0 and 1 turn negative and go
    // to the base, as does every input of the touch sensor, which has no digital outputs.
    const int output = index - kFirstOutputInput;
    if (output < 0 || output >= m_row.digitalOutputs) {
        CInstPhidgets::L2R_TriggerId(id, index);
        return;
    }
    if (!GetEngine())
        return;
    // While detached the trigger is dropped without a pull; Attach sends linked inputs again.
    if (const PhidgetLibrary* library = Device(true))
        library->ifKitSetOutputState(GetDeviceHandle(), output, PullBoolean(*this, index, id));
}

namespace {

// All names create the same class; the type id given to the constructor selects the board.
const ComponentClassRegistration kRegistrations[] = {
    {"CInstPhidgets0_0_4", CreateComponentOf<CInstPhidgetsIfKit>},
    {"CInstPhidgets0_0_8", CreateComponentOf<CInstPhidgetsIfKit>},
    {"CInstPhidgets0_16_16", CreateComponentOf<CInstPhidgetsIfKit>},
    {"CInstPhidgets2_2_2", CreateComponentOf<CInstPhidgetsIfKit>},
    {"CInstPhidgets8_8_8", CreateComponentOf<CInstPhidgetsIfKit>},
    {"CInstPhidgetsTouch", CreateComponentOf<CInstPhidgetsIfKit>},
};

} // namespace
