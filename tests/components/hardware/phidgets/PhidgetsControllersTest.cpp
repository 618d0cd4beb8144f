// The servo, motor and stepper controllers and the sensor components on
// the fake library: what the inputs send, which reports reach which
// outputs, and the conversions on the way.

#include "FakePhidgets.h"

#include "components/hardware/phidgets/InstPhidgetsSensors.h"

namespace {

using namespace qmtest;

// The tests look at two directions. For settings, a linked or triggered input must lead to exact
// library calls in the device's log; for reports, the test fires one of the fake's handlers,
// drains the sync events, then counts triggers on the outputs and pulls their values. Values
// planted with setValue answer the library's getters, so they must be in place before the attach,
// trigger or report that reads them. Attached clears the log, which leaves only the calls made
// after the attach steps.
constexpr short kServo = 574, kMotor = 577, kStepper = 575, kAccel = 570, kTemp = 569, kBridge = 1030, kFreq = 1028,
                kEncoder = 578, kGps = 1027;

// Sinks and Counts turn a range of outputs into one vector of trigger counts, so a single
// comparison shows both the outputs that fired and those that had to stay quiet.
class PhidgetsControllersTest : public PhidgetsFixture {
protected:
    // Sinks on outputs first..last of component.
    std::vector<CSink*> Sinks(CInst* component, int first, int last)
    {
        std::vector<CSink*> sinks;
        for (int output = first; output <= last; ++output)
            sinks.push_back(Sink(component, output));
        return sinks;
    }
    // Counts add up over the life of the sinks, so a later comparison in the same test still
    // includes the earlier triggers.
    static std::vector<std::size_t> Counts(const std::vector<CSink*>& sinks)
    {
        std::vector<std::size_t> counts;
        for (CSink* sink : sinks)
            counts.push_back(sink->triggers.size());
        return counts;
    }
};

TEST_F(PhidgetsControllersTest, MotorBrakingIsClampedAndVelocityReportsOnItsOutput)
{
    CInst* motor = Attached(kMotor, 62);
    // Linking already sends the first value; Sent clears the log before its own trigger, so that
    // call does not appear below.
    CSource* braking = Real(motor, 5, 0.0f);
    const std::pair<float, const char*> cases[] = {
        {150.0f, "CPhidgetMotorControl_setBraking 0 100"},
        {-5.0f, "CPhidgetMotorControl_setBraking 0 0"},
        {42.5f, "CPhidgetMotorControl_setBraking 0 42.5"},
    };
    // Braking is held within 0 to 100: 150 is sent as 100 and -5 as 0, while 42.5 passes
    // unchanged.
    for (const auto& [value, call] : cases) {
        braking->f = value;
        EXPECT_EQ(Sent(motor, 5, "CPhidgetMotorControl_setBraking"), (std::vector<std::string>{call}));
    }
    CSource* velocity = Real(motor, 3, 0.0f);
    velocity->f = 0.25f;
    CSink* out2 = Sink(motor, 2);
    const int id = Id();
    fake.clearLog(device);
    motor->L2R_TriggerId(id, 3);
    EXPECT_EQ(fake.Calls(device, "CPhidgetMotorControl_setVelocity"),
              (std::vector<std::string>{"CPhidgetMotorControl_setVelocity 0 0.25"}));
    // No events are drained here: the output fires during the input's trigger and passes on the
    // same id.
    ASSERT_EQ(out2->triggers.size(), 1u);
    EXPECT_EQ(out2->triggers[0].first, id);
    EXPECT_FLOAT_EQ(motor->R2L_GetFloat(Id(), 2), 0.25f);
}

TEST_F(PhidgetsControllersTest, MotorReportsReachTheirOutputsAndBackEmfComesFromEveryMotor)
{
    CInst* motor = Attached(kMotor, 88);
    // Output 11 must show this planted 1234 and not the 10 carried by the report, as the position
    // is read from the library.
    fake.setValue("CPhidgetMotorControl_getEncoderPosition", 0, 1234);
    std::vector<CSink*> sinks = Sinks(motor, 2, 12);
    // With no motor chosen, motor 0 is the selected one, so a velocity report of motor 1 is
    // dropped.
    fake.fire(device, "CPhidgetMotorControl_set_OnVelocityChange_Handler", 1, 0.5, 0); // not selected
    // Digital input 3 arrives on output 8. Index 4 would fall on output 9, which belongs to the
    // sensors, so it must be dropped; sensor 1 arrives on output 10.
    fake.fire(device, "CPhidgetMotorControl_set_OnInputChange_Handler", 3, 1, 0);
    fake.fire(device, "CPhidgetMotorControl_set_OnInputChange_Handler", 4, 1, 0); // no such input
    fake.fire(device, "CPhidgetMotorControl_set_OnSensorUpdate_Handler", 1, 700, 0);
    fake.fire(device, "CPhidgetMotorControl_set_OnEncoderPositionChange_Handler", 0, 10, -3);
    fake.fire(device, "CPhidgetMotorControl_set_OnBackEMFUpdate_Handler", 1, 2.5, 0);
    DrainSyncEvents();
    // Outputs 2 .. 12.
    EXPECT_EQ(Counts(sinks), (std::vector<std::size_t>{0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1}));
    EXPECT_TRUE(motor->R2L_GetBoolean(Id(), 8));
    EXPECT_EQ(motor->R2L_GetInt(Id(), 10), 700);
    EXPECT_EQ(motor->R2L_GetInt(Id(), 11), 1234);
    EXPECT_FLOAT_EQ(motor->R2L_GetFloat(Id(), 12), 2.5f);
}

TEST_F(PhidgetsControllersTest, ServoPassesOnOnlyTheSelectedMotorsReports)
{
    CInst* servo = Attached(kServo, 58);
    Number(servo, 2, 1);
    // The sinks come after the motor selection, so triggers caused by linking it are not counted.
    std::vector<CSink*> sinks = Sinks(servo, 3, 4);
    fake.fire(device, "CPhidgetAdvancedServo_set_OnPositionChange_Handler", 0, 90.0, 0);
    fake.fire(device, "CPhidgetAdvancedServo_set_OnVelocityChange_Handler", 0, 5.0, 0);
    DrainSyncEvents();
    EXPECT_EQ(Counts(sinks), (std::vector<std::size_t>{0, 0}));
    fake.fire(device, "CPhidgetAdvancedServo_set_OnPositionChange_Handler", 1, 45.0, 0);
    DrainSyncEvents();
    EXPECT_EQ(Counts(sinks), (std::vector<std::size_t>{1, 0}));
    EXPECT_FLOAT_EQ(servo->R2L_GetFloat(Id(), 3), 45.0f);
    // The settings address the selected motor.
    Real(servo, 6, 12.5f);
    // The prefix matches every setter of the servo, so the trigger must produce this one call and
    // no other.
    EXPECT_EQ(Sent(servo, 6, "CPhidgetAdvancedServo_set"),
              (std::vector<std::string>{"CPhidgetAdvancedServo_setPosition 1 12.5"}));
}

TEST_F(PhidgetsControllersTest, ServoTypeReadsTheSixLimitsAndVelocityChecksStopped)
{
    CInst* servo = Attached(kServo, 130);
    const char* limits[] = {"CPhidgetAdvancedServo_getVelocityMin",     "CPhidgetAdvancedServo_getVelocityMax",
                            "CPhidgetAdvancedServo_getAccelerationMin", "CPhidgetAdvancedServo_getAccelerationMax",
                            "CPhidgetAdvancedServo_getPositionMin",     "CPhidgetAdvancedServo_getPositionMax"};
    // Six different values, 10 to 60 in the order of outputs 5 to 10, make a swapped pair of
    // limits visible.
    for (int i = 0; i < 6; ++i)
        fake.setValue(limits[i], 0, 10.0 * (i + 1));
    std::vector<CSink*> sinks = Sinks(servo, 5, 10);
    fake.clearLog(device);
    Number(servo, 3, 4); // linking sends it at once
    EXPECT_EQ(fake.Calls(device, "CPhidgetAdvancedServo_setServoType"),
              (std::vector<std::string>{"CPhidgetAdvancedServo_setServoType 0 4"}));
    // The limits are read during the linking call, so each output has fired once without any
    // draining.
    EXPECT_EQ(Counts(sinks), (std::vector<std::size_t>(6, 1)));
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(servo->R2L_GetFloat(Id(), static_cast<short>(5 + i)), 10.0f * static_cast<float>(i + 1));

    CSink* stopped = Sink(servo, 2);
    // The velocity report only prompts the check; the stopped state itself comes from this getter.
    fake.setValue("CPhidgetAdvancedServo_getStopped", 0, 1);
    fake.fire(device, "CPhidgetAdvancedServo_set_OnVelocityChange_Handler", 0, 0.0, 0);
    DrainSyncEvents();
    ASSERT_EQ(stopped->triggers.size(), 1u);
    EXPECT_TRUE(servo->R2L_GetBoolean(Id(), 2));
    // The same state again triggers nothing.
    fake.fire(device, "CPhidgetAdvancedServo_set_OnVelocityChange_Handler", 0, 0.0, 0);
    DrainSyncEvents();
    EXPECT_EQ(stopped->triggers.size(), 1u);
}

TEST_F(PhidgetsControllersTest, StepperPositionsAreCutAndClampedAndZeroingIsImmediate)
{
    CInst* stepper = Attached(kStepper, 123);
    // Far outside the range of an int, so that clamping and cutting off high bits give different
    // results.
    const double big = 1099511627776.0; // 2^40
    fake.setValue("CPhidgetStepper_getPositionMin", 0, -big);
    fake.setValue("CPhidgetStepper_getPositionMax", 0, big);
    fake.setValue("CPhidgetStepper_getCurrentPosition", 0, 4294967296.0 + 7); // 2^32 + 7
    std::vector<CSink*> sinks = Sinks(stepper, 2, 12);
    // Linking the motor number refreshes all of outputs 2 to 12 at once.
    Number(stepper, 2, 0);
    EXPECT_EQ(Counts(sinks), (std::vector<std::size_t>(11, 1)));
    // The current position keeps its low 32 bits, so 2^32 + 7 becomes 7. The limits are clamped
    // instead: cutting 2^40 the same way would give 0 for both and leave no usable range.
    EXPECT_EQ(stepper->R2L_GetInt(Id(), 3), 7);
    EXPECT_EQ(stepper->R2L_GetInt(Id(), 11), -2147483647 - 1);
    EXPECT_EQ(stepper->R2L_GetInt(Id(), 12), 2147483647);

    fake.fire(device, "CPhidgetStepper_set_OnPositionChange_Handler", 0, 4294967296.0 + 5, 0);
    DrainSyncEvents();
    // The 5 comes from the report, 2^32 + 5 cut to 32 bits; reading the planted position again
    // would give 7.
    EXPECT_EQ(stepper->R2L_GetInt(Id(), 3), 5);
    // A target position triggers nothing; zeroing sets output 3 at once.
    CSink* position = Sink(stepper, 3);
    Number(stepper, 4, 300);
    EXPECT_TRUE(position->triggers.empty());
    EXPECT_EQ(Sent(stepper, 8, "CPhidgetStepper_setCurrentPosition"),
              (std::vector<std::string>{"CPhidgetStepper_setCurrentPosition 0 0"}));
    EXPECT_EQ(position->triggers.size(), 1u);
    // The library would still answer 2^32 + 7 here, so the 0 is set by the component and not read
    // back.
    EXPECT_EQ(stepper->R2L_GetInt(Id(), 3), 0);
}

TEST_F(PhidgetsControllersTest, MotorCountIsReadOnAttachAndDetach)
{
    // Planted before Attached because the count is read during the attach steps.
    fake.setValue("CPhidgetStepper_getMotorCount", 0, 4);
    CInst* stepper = Attached(kStepper, 122);
    EXPECT_EQ(stepper->R2L_GetInt(Id(), 1), 4);
    // Without a refresh on detach the output would keep the 4 read earlier.
    fake.setValue("CPhidgetStepper_getMotorCount", 0, 0);
    fake.detach(device);
    DrainSyncEvents();
    EXPECT_EQ(stepper->R2L_GetInt(Id(), 1), 0);
}

TEST_F(PhidgetsControllersTest, BridgeDataRateAndGainTables)
{
    // Rates go to the nearest multiple of 8, ties up, within 8 to 1000: 19 / 8 = 2.375 gives 16,
    // 20 / 8 = 2.5 gives 24, and 3 would round to 0 but is raised to 8.
    const std::pair<int, int> rates[] = {{19, 16}, {20, 24}, {3, 8}, {5000, 1000}, {8, 8}, {1000, 1000}};
    for (const auto& [in, out] : rates)
        EXPECT_EQ(CInstPhidgetsBridge::DataRate(in), out) << in;
    // Gain asked for -> code of the nearest of 1, 8, 16, 32, 64, 128 (ties up).
    const std::pair<int, int> gains[] = {{-3, 1}, {1, 1},  {4, 1},  {5, 2},  {8, 2},  {9, 2},  {12, 3},
                                         {16, 3}, {24, 4}, {25, 4}, {48, 5}, {95, 5}, {96, 6}, {500, 6}};
    // For example, 4 is 3 away from 1 and 4 away from 8, so it gives code 1, while 12 lies midway
    // between 8 and 16 and takes 16, code 3.
    for (const auto& [in, code] : gains)
        EXPECT_EQ(CInstPhidgetsBridge::GainCode(in), code) << in;

    CInst* bridge = Attached(kBridge, 59);
    // Each link sends its converted value: rate 19 as 16, gain 12 as code 3 for bridge input 1,
    // and the flag as an enable of bridge input 3.
    Number(bridge, 2, 19);
    Number(bridge, 6, 12);
    Flag(bridge, 9, true);
    EXPECT_EQ(fake.Calls(device, "CPhidgetBridge_set"),
              (std::vector<std::string>{"CPhidgetBridge_setDataRate 16", "CPhidgetBridge_setGain 1 3",
                                        "CPhidgetBridge_setEnabled 3 1"}));
    CSink* value = Sink(bridge, 2);
    // Bridge input 1 reports on output 2, one above its index.
    fake.fire(device, "CPhidgetBridge_set_OnBridgeData_Handler", 1, 0.125, 0);
    DrainSyncEvents();
    EXPECT_EQ(value->triggers.size(), 1u);
    EXPECT_FLOAT_EQ(bridge->R2L_GetFloat(Id(), 2), 0.125f);
}

TEST_F(PhidgetsControllersTest, ChangeTriggersAndThermocoupleTypes)
{
    CInst* accel = Attached(kAccel, 126);
    CSource* trigger = Real(accel, 3, 0.0f);
    // A linked 0 is a valid setting and is sent, for axis 1 from input 3. A negative value is held
    // back, and so is the 0 that an unlinked input yields.
    EXPECT_EQ(Sent(accel, 3, "CPhidgetAccelerometer_set"),
              (std::vector<std::string>{"CPhidgetAccelerometer_setAccelerationChangeTrigger 1 0"}));
    trigger->f = -0.5f;
    EXPECT_TRUE(Sent(accel, 3, "CPhidgetAccelerometer_set").empty());
    EXPECT_TRUE(Sent(accel, 2, "CPhidgetAccelerometer_set").empty()); // unlinked 0
    CSink* axis = Sink(accel, 3);
    // Axis index 2 arrives on output 3, with its sign kept.
    fake.fire(device, "CPhidgetAccelerometer_set_OnAccelerationChange_Handler", 2, -0.75, 0);
    DrainSyncEvents();
    EXPECT_EQ(axis->triggers.size(), 1u);
    EXPECT_FLOAT_EQ(accel->R2L_GetFloat(Id(), 3), -0.75f);

    // Only the exact capital letters J, E and T select another type; a lower-case letter, an empty
    // text or a longer one falls back to 1, the same as K.
    const std::pair<const char*, int> types[] = {{"J", 2}, {"E", 3}, {"T", 4}, {"K", 1}, {"t", 1}, {"", 1}, {"JJ", 1}};
    for (const auto& [text, type] : types)
        EXPECT_EQ(CInstPhidgetsTemp::ThermocoupleType(text), type) << text;
    // Attached moves the fixture's device to the new handle, so everything below concerns the
    // temperature sensor.
    CInst* temp = Attached(kTemp, 50);
    Text(temp, 4, "J");
    EXPECT_EQ(fake.Calls(device, "CPhidgetTemperatureSensor_set"),
              (std::vector<std::string>{"CPhidgetTemperatureSensor_setThermocoupleType 2 2"}));
    fake.setValue("CPhidgetTemperatureSensor_getAmbientTemperature", 0, 21.5);
    // No report was fired, so the pull itself asks the library. After the detach it must give 0
    // although 21.5 is still planted.
    EXPECT_FLOAT_EQ(temp->R2L_GetFloat(Id(), 1), 21.5f);
    fake.detach(device);
    DrainSyncEvents();
    EXPECT_FLOAT_EQ(temp->R2L_GetFloat(Id(), 1), 0.0f);
}

TEST_F(PhidgetsControllersTest, FrequencyCounterSettingsResetAndPulls)
{
    CInst* counter = Attached(kFreq, 53);
    CSource* filter = Number(counter, 7, 1);
    EXPECT_EQ(fake.Calls(device, "CPhidgetFrequencyCounter_setFilter"),
              (std::vector<std::string>{"CPhidgetFrequencyCounter_setFilter 1 2"}));
    // The code is the input plus 1, held within 1 to 3: 2 gives 3, 9 also gives 3, and -4 gives 1.
    const std::pair<int, int> filters[] = {{0, 1}, {-4, 1}, {2, 3}, {9, 3}};
    for (const auto& [in, code] : filters) {
        filter->i = in;
        EXPECT_EQ(Sent(counter, 7, "CPhidgetFrequencyCounter_setFilter"),
                  (std::vector<std::string>{"CPhidgetFrequencyCounter_setFilter 1 " + std::to_string(code)}));
    }
    // Input 4 is not linked, and the timeout then goes out as 1000 instead of being skipped.
    EXPECT_EQ(Sent(counter, 4, "CPhidgetFrequencyCounter_setTimeout"),
              (std::vector<std::string>{"CPhidgetFrequencyCounter_setTimeout 0 1000"}));

    // Wider than 32 bits on purpose: the total time is cut to its low 32 bits, so output 2 shows
    // 9.
    fake.setValue("CPhidgetFrequencyCounter_getTotalTime", 0, 4294967296.0 + 9);
    fake.setValue("CPhidgetFrequencyCounter_getTotalCount", 0, 3);
    fake.setValue("CPhidgetFrequencyCounter_getFrequency", 0, 440.0);
    std::vector<CSink*> sinks = Sinks(counter, 1, 6);
    counter->L2R_TriggerId(Id(), 5);
    DrainSyncEvents();
    // Outputs 1 to 3 belong to counter 0 and outputs 4 to 6 to counter 1, so this trigger leaves
    // the second group quiet.
    EXPECT_EQ(Counts(sinks), (std::vector<std::size_t>{1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(counter->R2L_GetInt(Id(), 2), 9);
    EXPECT_EQ(counter->R2L_GetInt(Id(), 3), 3);
    // A pull of a frequency asks the library.
    EXPECT_FLOAT_EQ(counter->R2L_GetFloat(Id(), 1), 440.0f);
    fake.fire(device, "CPhidgetFrequencyCounter_set_OnCount_Handler", 1, 5, 6);
    DrainSyncEvents();
    // The report of counter 1 adds one trigger to each of outputs 4 to 6 only; the first three
    // ones are left from before.
    EXPECT_EQ(Counts(sinks), (std::vector<std::size_t>{1, 1, 1, 1, 1, 1}));
}

TEST_F(PhidgetsControllersTest, EncoderReportsSelectTheirEncoderAndFireTwoToSix)
{
    fake.setValue("CPhidgetEncoder_getEncoderCount", 0, 4);
    CInst* encoder = Attached(kEncoder, 79);
    EXPECT_EQ(encoder->R2L_GetInt(Id(), 1), 4);
    fake.setValue("CPhidgetEncoder_getPosition", 1, 555);
    std::vector<CSink*> sinks = Sinks(encoder, 2, 6);
    // The report names encoder 1, takes 700000 as the time and -3 as the change. Output 2 then
    // shows that index, and output 3 the planted absolute position 555.
    fake.fire(device, "CPhidgetEncoder_set_OnPositionChange_Handler", 1, 700000, -3);
    DrainSyncEvents();
    EXPECT_EQ(Counts(sinks), (std::vector<std::size_t>(5, 1)));
    EXPECT_EQ(encoder->R2L_GetInt(Id(), 2), 1);
    EXPECT_EQ(encoder->R2L_GetInt(Id(), 3), 555);
    EXPECT_EQ(encoder->R2L_GetInt(Id(), 4), -3);
    // The time 700000 comes out as 0, while the 600000 of the next report passes unchanged.
    EXPECT_EQ(encoder->R2L_GetInt(Id(), 5), 0);
    fake.fire(device, "CPhidgetEncoder_set_OnPositionChange_Handler", 1, 600000, 2);
    DrainSyncEvents();
    EXPECT_EQ(encoder->R2L_GetInt(Id(), 5), 600000);
    // Setting a position refreshes with the change and time at 0.
    Number(encoder, 2, 1);
    Number(encoder, 4, 10);
    EXPECT_EQ(fake.Calls(device, "CPhidgetEncoder_setPosition"),
              (std::vector<std::string>{"CPhidgetEncoder_setPosition 1 10"}));
    EXPECT_EQ(encoder->R2L_GetInt(Id(), 4), 0);
    EXPECT_EQ(encoder->R2L_GetInt(Id(), 5), 0);
    CSink* input = Sink(encoder, 9);
    // Encoder input 2 arrives on output 9, so input 0 belongs to output 7.
    fake.fire(device, "CPhidgetEncoder_set_OnInputChange_Handler", 2, 1, 0);
    DrainSyncEvents();
    EXPECT_EQ(input->triggers.size(), 1u);
}

TEST_F(PhidgetsControllersTest, GpsFixFiresOutputOneAndPositionsTwoToSixWithOneId)
{
    CInst* gps = Attached(kGps, 121);
    fake.setValue("CPhidgetGPS_getHeading", 0, 270.0);
    fake.setValue("CPhidgetGPS_getVelocity", 0, 12.0);
    std::vector<CSink*> sinks = Sinks(gps, 1, 6);
    fake.fire(device, "CPhidgetGPS_set_OnPositionFixStatusChange_Handler", 1, 0, 0);
    DrainSyncEvents();
    EXPECT_EQ(Counts(sinks), (std::vector<std::size_t>{1, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(gps->R2L_GetBoolean(Id(), 1));
    // The report carries only the values for outputs 2 to 4; outputs 5 and 6 take the planted
    // velocity and heading from the library.
    fake.fire(device, "CPhidgetGPS_set_OnPositionChange_Handler", 52.5, 13.25, 34.0);
    DrainSyncEvents();
    EXPECT_EQ(Counts(sinks), (std::vector<std::size_t>{1, 1, 1, 1, 1, 1}));
    const float expected[] = {52.5f, 13.25f, 34.0f, 12.0f, 270.0f};
    for (int output = 2; output <= 6; ++output) {
        EXPECT_FLOAT_EQ(gps->R2L_GetFloat(Id(), static_cast<short>(output)), expected[output - 2]);
        // Sinks start at output 1, hence the index output - 1, while expected starts at output 2.
        // Equal ids tie the five triggers to one report.
        EXPECT_EQ(sinks[static_cast<std::size_t>(output - 1)]->triggers[0].first, sinks[1]->triggers[0].first);
    }
}

} // namespace
