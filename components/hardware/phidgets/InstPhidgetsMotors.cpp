/*
 * Runs servo, DC motor and stepper boards, each of which shows one selected motor at a time. Input
 * 2 selects the motor, the other inputs set its values, and the handlers post reports that
 * CInstPhidgets::OnReport stores and fires. Because an attach re-sends the linked inputs in
 * ascending order, the selection is in place before the settings that depend on it. The shared
 * base adds the motor count and, for servos and steppers, a stopped state that is read again with
 * each velocity report.
 */
#include "components/hardware/phidgets/InstPhidgetsMotors.h"

#include "components/data/floats/FloatPulls.h"
#include "model/ComponentFactory.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kMotorInput = 2;
// Output 2 is the stopped state only for servos and steppers; on the DC motor board it carries the
// velocity.
enum { outMotorCount = 1, outStopped = 2 };
constexpr int kVelocityKind = 4; // the servo's and the stepper's velocity output

// These rows have static storage because the base class keeps a reference to the one it is given.
const PhidgetsKind kServo = {&PhidgetLibrary::createAdvancedServo, {130, 58}};
const PhidgetsKind kMotorControl = {&PhidgetLibrary::createMotorControl, {62, 88, 89}};
const PhidgetsKind kStepper = {&PhidgetLibrary::createStepper, {123, 122}};

// The encoder's position, read at once: the report itself carries only a change.
int PostEncoderPosition(PhidgetHandle device, void* user, int index, int /*time*/, int /*change*/)
{
    PhidgetsCallbacks& callbacks = PhidgetsCallbacks::Of(user);
    int position = 0;
    callbacks.library->motorGetEncoderPosition(device, 0, &position);
    callbacks.Post(std::make_unique<SyncEventInt>(position, index + 11));
    return 0;
}

// Back-EMF reports of every motor reach output 12.
int PostBackEMF(PhidgetHandle, void* user, int /*index*/, double voltage)
{
    PhidgetsCallbacks::Of(user).Post(std::make_unique<SyncEventFloat>(static_cast<float>(voltage), 12));
    return 0;
}

// The selected stepper's position, cut to its low 32 bits.
int PostStepperPosition(PhidgetHandle, void* user, int index, long long position)
{
    PhidgetsCallbacks& callbacks = PhidgetsCallbacks::Of(user);
    // Reports of the other motors are dropped, as output 3 has room for one position only.
    if (index == callbacks.selected)
        callbacks.Post(std::make_unique<SyncEventInt>(static_cast<int>(static_cast<unsigned>(position)), 3));
    return 0;
}

// Keeps the low 32 bits and wraps: 4294967297 gives 1, and -1 stays -1. Selecting a stepper uses
// this so that output 3 agrees with what PostStepperPosition reports.
int Low32(long long value)
{
    return static_cast<int>(static_cast<unsigned>(value));
}

} // namespace

// ---- The shared part ---------------------------------------------------------

CInstPhidgetsMotorBase::CInstPhidgetsMotorBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                               const PhidgetsKind& kind, CountGetter count, StoppedGetter stopped)
    : CInstPhidgets(typeId, engine, parent, x, y, kind), m_count(count), m_stopped(stopped)
{}

// Asks through the getter the family gave to the constructor. A handle is enough here, attached or
// not; without one the count is 0, and the output fires either way.
void CInstPhidgetsMotorBase::ReadMotorCount()
{
    int count = 0;
    if (const PhidgetLibrary* library = Device(false))
        (library->*m_count)(GetDeviceHandle(), &count);
    Value(outMotorCount).i = count;
    Fire(outMotorCount);
}

void CInstPhidgetsMotorBase::OnReport(SyncEvent& event)
{
    // The base stores and fires the velocity first, so output 4 is current before output 2 can
    // change.
    CInstPhidgets::OnReport(event);
    // DC motors pass no stopped getter, which keeps this code away from their output 2, the
    // velocity.
    if (event.GetIndex() != kVelocityKind || !m_stopped)
        return;
    const PhidgetLibrary* library = Device(false);
    if (!library)
        return;
    int stopped = 0;
    (library->*m_stopped)(GetDeviceHandle(), Selected(), &stopped);
    // Fires on a change only: if three velocity reports read stopped as 0, 0 and 1 while the
    // stored state is false, output 2 fires once, at the third.
    if ((stopped == 1) != Value(outStopped).b) {
        Value(outStopped).b = stopped == 1;
        Fire(outStopped);
    }
}

// ---- Servo ---------------------------------------------------------------------

CInstPhidgetsAdvServo::CInstPhidgetsAdvServo(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstPhidgetsMotorBase(typeId, engine, parent, x, y, kServo, &PhidgetLibrary::servoGetMotorCount,
                             &PhidgetLibrary::servoGetStopped)
{}

void CInstPhidgetsAdvServo::RegisterHandlers(const PhidgetLibrary& library)
{
    library.servoSetOnPositionChange(GetDeviceHandle(), PostSelectedFloat<3>, &Callbacks());
    // This kind has to be kVelocityKind, since OnReport uses it to decide when to read the stopped
    // state.
    library.servoSetOnVelocityChange(GetDeviceHandle(), PostSelectedFloat<kVelocityKind>, &Callbacks());
}

void CInstPhidgetsAdvServo::L2R_TriggerId(int id, short index)
{
    // Asks for a handle but not for an attached device, unlike the DC motor and stepper classes.
    const PhidgetLibrary* library = OwnInputDevice(id, index, kMotorInput, 10, false);
    if (!library)
        return;
    PhidgetHandle device = GetDeviceHandle();
    // Taken before the switch, so a new selection takes effect from the next trigger on.
    const int motor = Selected();
    using Setter = int (*PhidgetLibrary::*)(PhidgetHandle, int, double);
    // Inputs 6-10: the setters of the motor's float values.
    static constexpr Setter kFloatSetters[] = {
        &PhidgetLibrary::servoSetPosition,     &PhidgetLibrary::servoSetVelocityLimit,
        &PhidgetLibrary::servoSetAcceleration, &PhidgetLibrary::servoSetPositionMin,
        &PhidgetLibrary::servoSetPositionMax,
    };
    switch (index) {
    case kMotorInput: Select(PullInt(*this, index, id)); break;
    case 3: {
        // An unlinked type input sends type 1 instead of a pulled value.
        library->servoSetServoType(device, motor, HasLinks(*this, index) ? PullInt(*this, index, id) : 1);
        using Getter = int (*PhidgetLibrary::*)(PhidgetHandle, int, double*);
        // Outputs 5-10, in order.
        static constexpr Getter kLimits[] = {
            &PhidgetLibrary::servoGetVelocityMin,     &PhidgetLibrary::servoGetVelocityMax,
            &PhidgetLibrary::servoGetAccelerationMin, &PhidgetLibrary::servoGetAccelerationMax,
            &PhidgetLibrary::servoGetPositionMin,     &PhidgetLibrary::servoGetPositionMax,
        };
        double value = 0.0; // a failed getter leaves the one before's value
        // Read after the type is set, so the outputs show the limits that hold with it. Entry 0,
        // the lowest velocity, goes to output 5 and entry 5, the highest position, to output 10.
        for (std::size_t i = 0; i < std::size(kLimits); ++i) {
            (library->*kLimits[i])(device, motor, &value);
            Value(5 + static_cast<int>(i)).f = static_cast<float>(value);
        }
        // Fired only when all six are stored, so a pull triggered by the first output already
        // finds the whole new set.
        FireRange(5, 10);
        break;
    }
    case 4: library->servoSetEngaged(device, motor, PullBoolean(*this, index, id)); break;
    case 5: library->servoSetSpeedRampingOn(device, motor, PullBoolean(*this, index, id)); break;
    // OwnInputDevice lets only inputs 2 to 10 through, so the index here is 6 to 10 and stays
    // within the table: input 8 takes entry 2, the acceleration.
    default: (library->*kFloatSetters[index - 6])(device, motor, PullFloat(*this, index, id)); break;
    }
}

// ---- DC motors -----------------------------------------------------------------

CInstPhidgetsMotorControl::CInstPhidgetsMotorControl(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                     int y)
    : CInstPhidgetsMotorBase(typeId, engine, parent, x, y, kMotorControl, &PhidgetLibrary::motorGetMotorCount, nullptr)
{}

void CInstPhidgetsMotorControl::RegisterHandlers(const PhidgetLibrary& library)
{
    PhidgetHandle device = GetDeviceHandle();
    library.motorSetOnVelocityChange(device, PostSelectedFloat<2>, &Callbacks());
    library.motorSetOnInputChange(device, PostIndexedBool<4, 5>, &Callbacks());
    library.motorSetOnSensorUpdate(device, PostIndexedInt<2, 9>, &Callbacks());
    library.motorSetOnEncoderPositionChange(device, PostEncoderPosition, &Callbacks());
    library.motorSetOnBackEMFUpdate(device, PostBackEMF, &Callbacks());
}

void CInstPhidgetsMotorControl::L2R_TriggerId(int id, short index)
{
    // Setters need an attached device here. A value that arrives earlier is not kept, but Attach
    // pulls it again if the input is linked.
    const PhidgetLibrary* library = OwnInputDevice(id, index, kMotorInput, 7, true);
    if (!library)
        return;
    PhidgetHandle device = GetDeviceHandle();
    switch (index) {
    case kMotorInput: {
        Select(PullInt(*this, index, id));
        // Shared by the three reads, so a getter that fails without writing leaves the previous
        // result in place.
        double value = 0.0;
        library->motorGetVelocity(device, Selected(), &value);
        Value(2).f = static_cast<float>(value);
        library->motorGetAccelerationMin(device, Selected(), &value);
        Value(3).f = static_cast<float>(value);
        library->motorGetAccelerationMax(device, Selected(), &value);
        Value(4).f = static_cast<float>(value);
        FireRange(2, 4);
        break;
    }
    case 3:
        // The requested velocity is stored and shown at once, under the incoming trigger id; later
        // velocity reports write to the same slot.
        Value(2).f = PullFloat(*this, index, id);
        library->motorSetVelocity(device, Selected(), Value(2).f);
        Fire(2, id);
        break;
    case 4: library->motorSetAcceleration(device, Selected(), PullFloat(*this, index, id)); break;
    // Limited to 0 to 100 before it reaches the board: 130 becomes 100 and -5 becomes 0.
    case 5: library->motorSetBraking(device, Selected(), std::clamp(PullFloat(*this, index, id), 0.0f, 100.0f)); break;
    case 6:
        // Shares slot 11 with the reports of encoder 0, so the output shows the new position
        // without waiting for a report.
        Value(11).i = PullInt(*this, index, id);
        library->motorSetEncoderPosition(device, 0, Value(11).i);
        Fire(11, id);
        break;
    default: library->motorSetBackEMFSensingState(device, Selected(), PullBoolean(*this, index, id)); break;
    }
}

// ---- Steppers ------------------------------------------------------------------

CInstPhidgetsStepper::CInstPhidgetsStepper(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstPhidgetsMotorBase(typeId, engine, parent, x, y, kStepper, &PhidgetLibrary::stepperGetMotorCount,
                             &PhidgetLibrary::stepperGetStopped)
{}

void CInstPhidgetsStepper::RegisterHandlers(const PhidgetLibrary& library)
{
    PhidgetHandle device = GetDeviceHandle();
    library.stepperSetOnPositionChange(device, PostStepperPosition, &Callbacks());
    library.stepperSetOnVelocityChange(device, PostSelectedFloat<kVelocityKind>, &Callbacks());
    // Digital input reports are kept clear of outputs 2 to 12, which a selection rewrites.
    library.stepperSetOnInputChange(device, PostIndexedBool<4, 13>, &Callbacks());
}

void CInstPhidgetsStepper::L2R_TriggerId(int id, short index)
{
    const PhidgetLibrary* library = OwnInputDevice(id, index, kMotorInput, 8, true);
    if (!library)
        return;
    PhidgetHandle device = GetDeviceHandle();
    switch (index) {
    case kMotorInput: {
        // Everything below is read for the newly selected motor, so that no output keeps a value
        // of the one before.
        Select(PullInt(*this, index, id));
        const int motor = Selected();
        int stopped = 0;
        library->stepperGetStopped(device, motor, &stopped);
        // Stored here as well, so that OnReport compares the next velocity report with this
        // motor's state.
        Value(outStopped).b = stopped == 1;
        long long position = 0;
        library->stepperGetCurrentPosition(device, motor, &position);
        Value(3).i = Low32(position);
        using Getter = int (*PhidgetLibrary::*)(PhidgetHandle, int, double*);
        // Outputs 4-10, in order.
        static constexpr Getter kValues[] = {
            &PhidgetLibrary::stepperGetVelocity,        &PhidgetLibrary::stepperGetVelocityMin,
            &PhidgetLibrary::stepperGetVelocityMax,     &PhidgetLibrary::stepperGetAccelerationMin,
            &PhidgetLibrary::stepperGetAccelerationMax, &PhidgetLibrary::stepperGetCurrentMin,
            &PhidgetLibrary::stepperGetCurrentMax,
        };
        double value = 0.0;
        // Entry 0, the current velocity, goes to output 4, the slot velocity reports also write,
        // and entry 6, the highest current, to output 10.
        for (std::size_t i = 0; i < std::size(kValues); ++i) {
            (library->*kValues[i])(device, motor, &value);
            Value(4 + static_cast<int>(i)).f = static_cast<float>(value);
        }
        library->stepperGetPositionMin(device, motor, &position);
        // A limit below the int range is held at INT_MIN instead of wrapping: -3000000000 gives
        // -2147483648, where Low32 would give 1294967296.
        Value(11).i = static_cast<int>(std::max<long long>(position, INT_MIN));
        library->stepperGetPositionMax(device, motor, &position);
        // The same at the upper end: 3000000000 gives 2147483647.
        Value(12).i = static_cast<int>(std::min<long long>(position, INT_MAX));
        // Comes last, so that all eleven outputs are consistent when the first one fires.
        FireRange(2, 12);
        break;
    }
    case 3: library->stepperSetEngaged(device, Selected(), PullBoolean(*this, index, id)); break;
    case 4:
        // The library takes 64 bits, but the pull is an Int, so targets stay within the int range.
        library->stepperSetTargetPosition(device, Selected(), static_cast<long long>(PullInt(*this, index, id)));
        break;
    case 5: library->stepperSetVelocityLimit(device, Selected(), PullFloat(*this, index, id)); break;
    case 6: library->stepperSetAcceleration(device, Selected(), PullFloat(*this, index, id)); break;
    case 7: library->stepperSetCurrentLimit(device, Selected(), PullFloat(*this, index, id)); break;
    default:
        // Input 8 acts as a plain trigger and its value is not pulled: the place where the motor
        // stands becomes position 0, and output 3 shows that under the same trigger id.
        Value(3).i = 0;
        library->stepperSetCurrentPosition(device, Selected(), 0);
        Fire(3, id);
        break;
    }
}

// Each family has a class of its own here, because their inputs and library calls differ by more
// than a table row.
REGISTER_COMPONENT_CLASS(CInstPhidgetsAdvServo, CreateComponentOf<CInstPhidgetsAdvServo>);
REGISTER_COMPONENT_CLASS(CInstPhidgetsMotorControl, CreateComponentOf<CInstPhidgetsMotorControl>);
REGISTER_COMPONENT_CLASS(CInstPhidgetsStepper, CreateComponentOf<CInstPhidgetsStepper>);
