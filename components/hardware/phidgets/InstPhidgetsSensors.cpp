/*
 * Connects the measuring Phidgets devices to their components' outputs. The library calls the
 * registered handlers, which post indexed events; simple values go on to the base class, while
 * encoder and GPS reports carry several values in one event and are unpacked by their own
 * OnReport. Input triggers run the other way: they check the index, get the library, translate the
 * input number to a channel and the value to the library's code, then make the call. Some outputs
 * skip the events and ask the device at the moment they are pulled.
 */
#include "components/hardware/phidgets/InstPhidgetsSensors.h"

#include "components/data/floats/FloatPulls.h"
#include "engine/TextUtils.h"
#include "model/ComponentFactory.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

namespace {

constexpr int kFirstInput = 2;

const PhidgetsKind kAccel = {&PhidgetLibrary::createAccelerometer, {126, 113}};
const PhidgetsKind kTemp = {&PhidgetLibrary::createTemperatureSensor, {50, 60, 112}};
const PhidgetsKind kBridge = {&PhidgetLibrary::createBridge, {59}};
const PhidgetsKind kFreqCtr = {&PhidgetLibrary::createFrequencyCounter, {53}};
const PhidgetsKind kEncoder = {&PhidgetLibrary::createEncoder, {75, 79, 128}};
const PhidgetsKind kGps = {&PhidgetLibrary::createGPS, {121}};

// Keeps the low 32 bits, because the integer event cannot carry the library's 64-bit totals.
// 4294967301 becomes 5, and 3000000000 shows as -1294967296.
int Low32(long long value)
{
    return static_cast<int>(static_cast<unsigned>(value));
}

// The change trigger on input index: a negative value, or an unlinked 0,
// sends nothing.
bool ChangeTrigger(CInst& component, int index, double& value)
{
    // The value is written even when the answer is false, so callers must test the answer before
    // using it. A linked 0 is sent, and so is an unlinked positive value.
    value = PullFloat(component, index, component.NewTriggerId());
    return !(value < 0.0 || (value == 0.0 && !HasLinks(component, index)));
}

// Posts a channel's frequency and totals; the report's own time and count
// are not used.
void PostCount(PhidgetsCallbacks& callbacks, PhidgetHandle device, int channel, double frequency)
{
    // Channel 0 posts to outputs 1-3 and channel 1 to 4-6. Both the library's report and the reset
    // input come through here, the latter with a frequency of 0.
    long long total = 0;
    callbacks.Post(std::make_unique<SyncEventFloat>(static_cast<float>(frequency), 3 * channel + 1));
    callbacks.library->freqGetTotalTime(device, channel, &total);
    callbacks.Post(std::make_unique<SyncEventInt>(Low32(total), 3 * channel + 2));
    // Cleared again so that a count call that writes nothing posts 0 rather than the total time.
    total = 0;
    callbacks.library->freqGetTotalCount(device, channel, &total);
    callbacks.Post(std::make_unique<SyncEventInt>(Low32(total), 3 * channel + 3));
}

int OnCount(PhidgetHandle device, void* user, int channel, int /*time*/, int /*counts*/)
{
    // Only two channels have outputs; a third would post to indexes 7-9.
    if (channel < 0 || channel > 1)
        return 0;
    PhidgetsCallbacks& callbacks = PhidgetsCallbacks::Of(user);
    double frequency = 0.0;
    callbacks.library->freqGetFrequency(device, channel, &frequency);
    PostCount(callbacks, device, channel, frequency);
    return 0;
}

// The encoder's three integers travel as text.
int OnEncoderPosition(PhidgetHandle, void* user, int index, int time, int change)
{
    // One event keeps the three values of a report together. A time above 600000 is sent as 0:
    // encoder 1, time 700000, change -4 travels as "1,0,-4". OnReport splits the text in this same
    // order.
    PhidgetsCallbacks::Of(user).Post(
        std::make_unique<SyncEventString>(FormatString("%d,%d,%d", index, time > 600000 ? 0 : time, change), 3));
    return 0;
}

// A GPS position with the heading and velocity read at once; kind 2.
class GpsPositionEvent final : public SyncEvent {
public:
    // The type itself marks the event: CInstPhidgetsGPS::OnReport recognises it by dynamic_cast.
    // The values are copied, so nothing of the library's report is needed later.
    GpsPositionEvent(const std::array<double, 5>& values) : SyncEvent(2), values(values) {}
    std::array<double, 5> values; // latitude, longitude, altitude, heading, velocity
};

int OnGpsPosition(PhidgetHandle device, void* user, double latitude, double longitude, double altitude)
{
    PhidgetsCallbacks& callbacks = PhidgetsCallbacks::Of(user);
    double heading = 0.0, velocity = 0.0;
    // Heading and velocity are not part of the position report, so they are fetched here, as close
    // to it as possible. Each stays 0 if its call writes nothing.
    callbacks.library->gpsGetHeading(device, &heading);
    callbacks.library->gpsGetVelocity(device, &velocity);
    callbacks.Post(
        std::make_unique<GpsPositionEvent>(std::array<double, 5>{latitude, longitude, altitude, heading, velocity}));
    return 0;
}

int OnGpsFix(PhidgetHandle, void* user, int status)
{
    // Only status 1 counts as a fix; any other value turns output 1 false.
    PhidgetsCallbacks::Of(user).Post(std::make_unique<SyncEventBool>(status == 1, 1));
    return 0;
}

} // namespace

// ---- Accelerometer -----------------------------------------------------------------

CInstPhidgetsAccel::CInstPhidgetsAccel(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, engine, parent, x, y, kAccel)
{}

void CInstPhidgetsAccel::RegisterHandlers(const PhidgetLibrary& library)
{
    // Axes 0-2 go to outputs 1-3: the first number is how many channels pass, the second the
    // output of channel 0.
    library.accelSetOnAccelerationChange(GetDeviceHandle(), PostIndexedFloat<3, 1>, &Callbacks());
}

void CInstPhidgetsAccel::L2R_TriggerId(int id, short index)
{
    if (index < kFirstInput || index > 4) {
        CInstPhidgets::L2R_TriggerId(id, index);
        return;
    }
    const PhidgetLibrary* library = GetEngine() ? Device(true) : nullptr;
    double value = 0.0;
    // Input 2 sets the trigger of axis 0, input 4 that of axis 2. Without a library the input is
    // not even pulled.
    if (library && ChangeTrigger(*this, index, value))
        library->accelSetAccelerationChangeTrigger(GetDeviceHandle(), index - kFirstInput, value);
}

// ---- Temperature -------------------------------------------------------------------

CInstPhidgetsTemp::CInstPhidgetsTemp(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, engine, parent, x, y, kTemp)
{}

int CInstPhidgetsTemp::ThermocoupleType(const CString& text)
{
    // J, E and T give 2, 3 and 4; any other text, an empty one included, ends at 1.
    if (text == "J")
        return 2;
    if (text == "E")
        return 3;
    if (text == "T")
        return 4;
    return 1;
}

void CInstPhidgetsTemp::RegisterHandlers(const PhidgetLibrary& library)
{
    // The four sensors start at output 2, since output 1 is the ambient temperature, which
    // R2L_GetFloat supplies.
    library.tempSetOnTemperatureChange(GetDeviceHandle(), PostIndexedFloat<4, 2>, &Callbacks());
}

float CInstPhidgetsTemp::R2L_GetFloat(int id, short index)
{
    if (index != 1)
        return CInstPhidgets::R2L_GetFloat(id, index);
    // The answer is 0 while no attached device is available, which looks the same as a real 0
    // degrees.
    double value = 0.0;
    if (const PhidgetLibrary* library = Device(true))
        library->tempGetAmbientTemperature(GetDeviceHandle(), &value);
    return static_cast<float>(value);
}

void CInstPhidgetsTemp::L2R_TriggerId(int id, short index)
{
    const PhidgetLibrary* library = OwnInputDevice(id, index, kFirstInput, 9, true);
    if (!library)
        return;
    double value = 0.0;
    // Inputs 2-5 set the types of sensors 0-3 and inputs 6-9 their change triggers, so input 7
    // belongs to sensor 1.
    if (index <= 5)
        library->tempSetThermocoupleType(GetDeviceHandle(), index - 2, ThermocoupleType(PullString(*this, index, id)));
    else if (ChangeTrigger(*this, index, value))
        library->tempSetTemperatureChangeTrigger(GetDeviceHandle(), index - 6, value);
}

// ---- Bridge ------------------------------------------------------------------------

CInstPhidgetsBridge::CInstPhidgetsBridge(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, engine, parent, x, y, kBridge)
{}

int CInstPhidgetsBridge::DataRate(int milliseconds)
{
    // Rounds to the nearest multiple of 8, halves upward: 19 gives 16 and 20 gives 24. The limits
    // then lift 3, which rounds to 0, to 8 and cut 2000 to 1000.
    const int rate = static_cast<int>(static_cast<float>(milliseconds) * 0.125f + 0.5f) * 8;
    return std::clamp(rate, 8, 1000);
}

int CInstPhidgetsBridge::GainCode(int gain)
{
    // Everything below 2, zero and negative values included, takes gain 1, and everything from 128
    // on takes 128. The steps below can thus rely on a gain of 2 to 127.
    if (gain < 2)
        return 1;
    if (gain >= 128)
        return 6;
    // The step from 1 to 8 is no doubling, so it is compared separately: 4 is nearer to 1 and
    // gives code 1, 5 is nearer to 8 and gives code 2.
    if (gain <= 8)
        return 8 - gain <= gain - 1 ? 2 : 1;
    // Codes 3-6 are the gains 16, 32, 64, 128; each code's half is the one below.
    int code = 3;
    // Finds the first gain not below the wanted one, then compares it with its half. For 40 the
    // loop stops at code 5, gain 64; 64 is 24 away and 32 only 8, so code 4 results. A tie goes
    // up: 48 gives code 5.
    for (int step = 16; step < gain; step *= 2)
        ++code;
    const int upper = 8 << (code - 2);
    return upper - gain <= gain - upper / 2 ? code : code - 1;
}

void CInstPhidgetsBridge::RegisterHandlers(const PhidgetLibrary& library)
{
    // Every bridge's report; the outputs it has not are ignored on the GUI thread.
    library.bridgeSetOnBridgeData(GetDeviceHandle(), PostIndexedFloat<INT_MAX, 1>, &Callbacks());
}

void CInstPhidgetsBridge::L2R_TriggerId(int id, short index)
{
    const PhidgetLibrary* library = OwnInputDevice(id, index, kFirstInput, 10, true);
    if (!library)
        return;
    PhidgetHandle device = GetDeviceHandle();
    // Has to be tested first: 2 is even as well and would otherwise reach the gain branch with
    // bridge -1. After it, inputs 3 and 4 belong to bridge 0, and 9 and 10 to bridge 3.
    if (index == kFirstInput)
        library->bridgeSetDataRate(device, DataRate(PullInt(*this, index, id)));
    else if (index % 2 == 1)
        library->bridgeSetEnabled(device, (index - 3) / 2, PullBoolean(*this, index, id));
    else
        library->bridgeSetGain(device, (index - 4) / 2, GainCode(PullInt(*this, index, id)));
}

// ---- Frequency counter -----------------------------------------------------------

CInstPhidgetsFreqCtr::CInstPhidgetsFreqCtr(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, engine, parent, x, y, kFreqCtr)
{}

void CInstPhidgetsFreqCtr::RegisterHandlers(const PhidgetLibrary& library)
{
    library.freqSetOnCount(GetDeviceHandle(), OnCount, &Callbacks());
}

float CInstPhidgetsFreqCtr::R2L_GetFloat(int id, short index)
{
    // The two frequency outputs are read from the device at each pull, not from the last report;
    // without an attached device they give 0.
    if (index != 1 && index != 4)
        return CInstPhidgets::R2L_GetFloat(id, index);
    double frequency = 0.0;
    if (const PhidgetLibrary* library = Device(true))
        library->freqGetFrequency(GetDeviceHandle(), index == 1 ? 0 : 1, &frequency);
    return static_cast<float>(frequency);
}

void CInstPhidgetsFreqCtr::L2R_TriggerId(int id, short index)
{
    const PhidgetLibrary* library = OwnInputDevice(id, index, kFirstInput, 9, true);
    if (!library)
        return;
    PhidgetHandle device = GetDeviceHandle();
    // Four inputs per channel: input 7 is 5 past the first, which gives channel 1 and, by the
    // remainder 1, its filter.
    const int channel = (index - kFirstInput) / 4;
    const int value = PullInt(*this, index, id);
    switch ((index - kFirstInput) % 4) {
    case 0: library->freqSetEnabled(device, channel, PullBoolean(*this, index, id)); break;
    // The input counts from 0 and the library from 1: 0 or less gives 1, 1 gives 2, and 2 or more
    // gives 3.
    case 1: library->freqSetFilter(device, channel, value == 1 ? 2 : value <= 0 ? 1 : 3); break;
    // An unlinked input means 1000; a linked value is passed on unchanged, even 0.
    case 2: library->freqSetTimeout(device, channel, HasLinks(*this, index) ? value : 1000); break;
    default:
        library->freqReset(device, channel);
        // Posted after the reset so that the totals read back are the new ones. The outputs then
        // change without waiting for the next count report.
        PostCount(Callbacks(), device, channel, 0.0);
        break;
    }
}

// ---- Encoder -----------------------------------------------------------------------

CInstPhidgetsEncoder::CInstPhidgetsEncoder(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, engine, parent, x, y, kEncoder)
{}

void CInstPhidgetsEncoder::RegisterHandlers(const PhidgetLibrary& library)
{
    // Position reports need OnReport's unpacking; the digital inputs 0-3 go straight to outputs
    // 7-10.
    library.encoderSetOnPositionChange(GetDeviceHandle(), OnEncoderPosition, &Callbacks());
    library.encoderSetOnInputChange(GetDeviceHandle(), PostIndexedBool<4, 7>, &Callbacks());
}

void CInstPhidgetsEncoder::L2R_TriggerId(int id, short index)
{
    const PhidgetLibrary* library = OwnInputDevice(id, index, kFirstInput, 4, true);
    if (!library)
        return;
    // The encoder number is pulled again on each of these inputs, so enabling or setting a
    // position acts on the encoder named at input 2, even if a report has since selected another.
    Value(2).i = PullInt(*this, kFirstInput, id);
    switch (index) {
    case 3: library->encoderSetEnabled(GetDeviceHandle(), Value(2).i, PullBoolean(*this, index, id)); break;
    case 4:
        library->encoderSetPosition(GetDeviceHandle(), Value(2).i, PullInt(*this, index, id));
        // Shows the position as the library now has it. Change and time are zeroed because they
        // described an earlier movement.
        Refresh(true);
        break;
    default: Refresh(true); break;
    }
}

void CInstPhidgetsEncoder::Refresh(bool zeroChange)
{
    // Without a library the position and index position keep their last values, yet outputs 2-6
    // still fire.
    if (const PhidgetLibrary* library = Device(false)) {
        int position = 0;
        library->encoderGetPosition(GetDeviceHandle(), Value(2).i, &position);
        Value(3).i = position;
        // The library answers 9 while the index has not been seen.
        int indexPosition = 0;
        if (library->encoderGetIndexPosition(GetDeviceHandle(), Value(2).i, &indexPosition) == 9)
            indexPosition = 0;
        Value(6).i = indexPosition;
    }
    if (zeroChange)
        Value(4).i = Value(5).i = 0;
    FireRange(2, 6);
}

void CInstPhidgetsEncoder::OnReport(SyncEvent& event)
{
    const CString* text = event.AsString();
    if (event.GetIndex() != 3 || !text) {
        CInstPhidgets::OnReport(event);
        return;
    }
    CStringVector parts;
    SplitString(*text, parts, ",", false, true);
    // Text with fewer than three parts is dropped before any output changes.
    if (parts.size() < 3)
        return;
    // Time and change are swapped against the output order: "1,250,-4" sets encoder 1, time 250 on
    // output 5 and change -4 on output 4.
    Value(2).i = std::atoi(parts[0].GetString());
    Value(5).i = std::atoi(parts[1].GetString());
    Value(4).i = std::atoi(parts[2].GetString());
    // The report holds no position, so Refresh asks for it, using the encoder just stored in
    // output 2. False keeps the time and change set above.
    Refresh(false);
}

void CInstPhidgetsEncoder::ReadCounts()
{
    // Serves attach and detach alike: with no library the encoder count shows 0, while the input
    // count keeps its last value.
    int count = 0;
    if (const PhidgetLibrary* library = Device(false)) {
        library->encoderGetEncoderCount(GetDeviceHandle(), &count);
        library->encoderGetInputCount(GetDeviceHandle(), &m_inputCount);
    }
    Value(1).i = count;
    Fire(1);
    Fire(2);
}

// ---- GPS ---------------------------------------------------------------------------

CInstPhidgetsGPS::CInstPhidgetsGPS(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, engine, parent, x, y, kGps)
{}

void CInstPhidgetsGPS::RegisterHandlers(const PhidgetLibrary& library)
{
    library.gpsSetOnPositionChange(GetDeviceHandle(), OnGpsPosition, &Callbacks());
    library.gpsSetOnFixStatusChange(GetDeviceHandle(), OnGpsFix, &Callbacks());
}

void CInstPhidgetsGPS::OnReport(SyncEvent& event)
{
    // A fix report is a plain boolean event, fails this cast and is left to the base class.
    const auto* position = dynamic_cast<const GpsPositionEvent*>(&event);
    if (!position) {
        CInstPhidgets::OnReport(event);
        return;
    }
    const auto& [latitude, longitude, altitude, heading, velocity] = position->values;
    // Heading and velocity change places here, because the event holds heading first and the
    // outputs show velocity first.
    const double shown[] = {latitude, longitude, altitude, velocity, heading}; // outputs 2-6
    for (int i = 0; i < 5; ++i)
        Value(2 + i).f = static_cast<float>(shown[i]);
    // All five values are stored before the first output fires, so a receiver reacting to the
    // latitude already finds the matching longitude. They share one trigger id.
    const int id = NewTriggerId();
    for (int output = 2; output <= 6; ++output)
        Fire(output, id);
}

REGISTER_COMPONENT_CLASS(CInstPhidgetsAccel, CreateComponentOf<CInstPhidgetsAccel>);
REGISTER_COMPONENT_CLASS(CInstPhidgetsTemp, CreateComponentOf<CInstPhidgetsTemp>);
REGISTER_COMPONENT_CLASS(CInstPhidgetsBridge, CreateComponentOf<CInstPhidgetsBridge>);
REGISTER_COMPONENT_CLASS(CInstPhidgetsFreqCtr, CreateComponentOf<CInstPhidgetsFreqCtr>);
REGISTER_COMPONENT_CLASS(CInstPhidgetsEncoder, CreateComponentOf<CInstPhidgetsEncoder>);
REGISTER_COMPONENT_CLASS(CInstPhidgetsGPS, CreateComponentOf<CInstPhidgetsGPS>);
