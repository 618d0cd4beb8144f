// Every Phidgets component's pins and its saved record: the component
// record only, which reads back into a new component unchanged.

#include "FakePhidgets.h"

namespace {

using namespace qmtest;

// Holds a table with one row for each component type and runs the same check on every row. Short
// names for the connector types keep the rows readable. A row is the flat list of a component's
// connector types, inputs and then outputs, so a pin added, removed or moved in a component must
// be changed in its row as well.
constexpr int B = ctBoolean, F = ctFloat, I = ctInt, T = ctTrigger, Txt = ctString;

class PhidgetsRecordTest : public PhidgetsFixture {};

// Each row starts with a trigger and a string, the two inputs the family shares; the boolean that
// tells whether the device is attached opens the outputs. The list does not mark where the outputs
// begin. In the 2/2/2 row, two boolean inputs follow the shared pair, then come the attached flag,
// two integer sensors and two boolean inputs of the device.
TEST_F(PhidgetsRecordTest, PinsAndRecordsOfTheFamily)
{
    // Type id, connector types: inputs, then outputs.
    const std::pair<short, std::vector<int>> family[] = {
        {566, {T, Txt, B, B, B, B, B}},             // 0/0/4
        {565, {T, Txt, B, B, B, B, B, B, B, B, B}}, // 0/0/8
        {564, {T, Txt, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B,
               B, B,   B, B, B, B, B, B, B, B, B, B, B, B, B, B, B}},                               // 0/16/16
        {1026, {T, Txt, B, B, B, I, I, B, B}},                                                      // 2/2/2
        {645, {T, Txt, B, B, B, B, B, B, B, B, B, I, I, I, I, I, I, I, I, B, B, B, B, B, B, B, B}}, // 8/8/8
        {568, {T, Txt, B, B, B, I}},                                                                // touch
        {567, {T, Txt, Txt, I, I, B, I, I, I, Txt, B}},                                             // text LCD
        {574, {T, Txt, I, I, B, B, F, F, F, F, F, B, I, B, F, F, F, F, F, F, F, F}},                // servo
        {577, {T, Txt, I, F, F, F, I, B, B, I, F, F, F, B, B, B, B, I, I, I, F}},                   // motor
        {575, {T, Txt, I, B, I, F, F, F, T, B, I, B, I, F, F, F, F, F, F, F, I, I, B, B, B, B}},    // stepper
        {570, {T, Txt, F, F, F, B, F, F, F}},                                                       // accelerometer
        {569, {T, Txt, Txt, Txt, Txt, Txt, F, F, F, F, B, F, F, F, F, F}},                          // temperature
        {1030, {T, Txt, I, B, I, B, I, B, I, B, I, B, F, F, F, F}},                                 // bridge
        {1028, {T, Txt, B, I, I, T, B, I, I, T, B, F, I, I, F, I, I}},                              // frequency counter
        {578, {T, Txt, I, B, I, B, I, I, I, I, I, I, B, B, B, B}},                                  // encoder
        {1027, {T, Txt, B, B, F, F, F, F, F}},                                                      // GPS
        {579, {T, Txt, I, T, B, I, I, I, F, F, F, F, F, F, F, F, F, F, F, F}},                      // spatial
        {580, {T, Txt, B, B, B, B, B, B, B, Txt}},                                                  // RFID
        {571, {T, Txt, Txt, T, B, Txt, Txt, I}},                                                    // infrared
        {576, {T, Txt, I, I, I, I, B, I, I}},                                                       // LED
        {1029, {T, Txt, B, F, B, F, B, F, B, F, B}},                                                // analog
    };
    for (const auto& [typeId, pins] : family) {
        // Adds the type id to any failure inside the shared check, which would otherwise not show
        // which row it came from.
        SCOPED_TRACE(typeId);
        ExpectPinsAndRecord(typeId, pins);
    }
}

} // namespace
