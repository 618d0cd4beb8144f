/*
 * Brings a spatial sensor's reports from the library's handler to the component's outputs.
 * OnSpatialData copies the first report of a batch into a sync event and posts it; OnReport takes
 * that event, stores the values, updates the orientation from them and then fires the outputs.
 * R2L_GetFloat answers from the stored arrays and the orientation, so it shows the last report
 * handled. Attaching reads the axis counts, and the two inputs go straight to the library.
 */
#include "components/hardware/phidgets/InstPhidgetsSpatial.h"

#include "components/data/floats/FloatPulls.h"
#include "model/ComponentFactory.h"

#include <algorithm>
#include <cstring>

namespace {

enum { inRate = 2, inZeroGyro };
enum {
    outAxisCounts = 1,
    outAcceleration = 4,
    outAngularRate = 7,
    outMagneticField = 10,
    outTiltX = 13,
    outTiltY,
    outHeading
};
constexpr int kSpatialKind = 4;

const PhidgetsKind kSpatial = {&PhidgetLibrary::createSpatial, {127, 51}};

int OnSpatialData(PhidgetHandle, void* user, PhidgetSpatialData** reports, int count)
{
    if (!reports || count < 1 || !reports[0])
        return 0;
    SpatialSample sample;
    // The event carries its own copy, so it does not depend on the library's report buffer.
    // SpatialSample must have the size of PhidgetSpatialData, because OnReport copies the bytes
    // back by the size of that struct.
    std::memcpy(sample.data(), reports[0], sizeof sample);
    PhidgetsCallbacks::Of(user).Post(std::make_unique<SyncEventSpatial>(sample, kSpatialKind));
    return 0;
}

} // namespace

CInstPhidgetsSpatial::CInstPhidgetsSpatial(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, engine, parent, x, y, kSpatial)
{}

int CInstPhidgetsSpatial::DataRate(int milliseconds)
{
    // Rounds to the nearest multiple of 8, halves upwards: 19 gives 2.875, cut to 2, so 16; 20
    // gives 3.0, so 24. Zero and negative input end at 8.
    return std::max(static_cast<int>(static_cast<float>(milliseconds) * 0.125f + 0.5f) * 8, 8);
}

void CInstPhidgetsSpatial::RegisterHandlers(const PhidgetLibrary& library)
{
    library.spatialSetOnSpatialData(GetDeviceHandle(), OnSpatialData, &Callbacks());
}

float CInstPhidgetsSpatial::R2L_GetFloat(int id, short index)
{
    // An output's place in its group is its array index: output 8 reads m_angularRate[1]. The axis
    // counts, outputs 1 to 3, match no group and go to the base class.
    if (index >= outAcceleration && index < outAngularRate)
        return static_cast<float>(m_acceleration[index - outAcceleration]);
    if (index >= outAngularRate && index < outMagneticField)
        return static_cast<float>(m_angularRate[index - outAngularRate]);
    if (index >= outMagneticField && index < outTiltX)
        return static_cast<float>(m_magneticField[index - outMagneticField]);
    switch (index) {
    case outTiltX: return m_orientation.TiltX();
    case outTiltY: return m_orientation.TiltY();
    case outHeading: return m_orientation.Heading();
    default: return CInstPhidgets::R2L_GetFloat(id, index);
    }
}

void CInstPhidgetsSpatial::L2R_TriggerId(int id, short index)
{
    if (index != inRate && index != inZeroGyro) {
        CInstPhidgets::L2R_TriggerId(id, index);
        return;
    }
    const PhidgetLibrary* library = GetEngine() ? Device(false) : nullptr;
    if (!library)
        return;
    if (index == inRate)
        library->spatialSetDataRate(GetDeviceHandle(), DataRate(PullInt(*this, index, id)));
    else
        library->spatialZeroGyro(GetDeviceHandle());
}

void CInstPhidgetsSpatial::OnAttached()
{
    using Getter = int (*PhidgetLibrary::*)(PhidgetHandle, int*);
    static constexpr Getter kCounts[] = {&PhidgetLibrary::spatialGetAccelerationAxisCount,
                                         &PhidgetLibrary::spatialGetGyroAxisCount,
                                         &PhidgetLibrary::spatialGetCompassAxisCount};
    const PhidgetLibrary* library = Device(false);
    for (int i = 0; i < 3; ++i) {
        // Starts at 0 so that a count is still stored and fired when there is no library to ask.
        int count = 0;
        if (library)
            (library->*kCounts[i])(GetDeviceHandle(), &count);
        Value(outAxisCounts + i).i = count;
    }
    FireRange(outAxisCounts, outAxisCounts + 2);
}

void CInstPhidgetsSpatial::OnReport(SyncEvent& event)
{
    const SpatialSample* sample = event.AsSpatial();
    if (!sample || event.GetIndex() != kSpatialKind)
        return;
    PhidgetSpatialData report;
    std::memcpy(&report, sample->data(), sizeof report);
    std::copy_n(report.acceleration, 3, m_acceleration);
    std::copy_n(report.angularRate, 3, m_angularRate);
    const double* field = report.magneticField;
    // One component of 1000 or more rejects all three, so the stored field never mixes two
    // readings.
    if (field[0] < 1000.0 && field[1] < 1000.0 && field[2] < 1000.0) {
        std::copy_n(field, 3, m_magneticField);
        m_compassTime[0] = report.timestamp.seconds;
        m_compassTime[1] = report.timestamp.microseconds;
    }
    // Runs for a report without a compass reading too, with the kept field, and before firing, so
    // that the tilt and heading outputs belong to this report.
    m_orientation.Update(m_acceleration, m_magneticField);
    FireRange(outAcceleration, outHeading);
}

REGISTER_COMPONENT_CLASS(CInstPhidgetsSpatial, CreateComponentOf<CInstPhidgetsSpatial>);
