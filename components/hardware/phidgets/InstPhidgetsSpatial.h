#pragma once

// CInstPhidgetsSpatial (579): a spatial sensor's raw values and its
// orientation (SpatialOrientation). Inputs: 2 data rate (ms, a multiple of
// 8, at least 8), 3 zero the gyroscope; both reach the library whenever a
// device handle exists. Outputs: 1-3 acceleration, gyroscope and compass
// axis counts (read on attach), 4-6 acceleration, 7-9 angular rate, 10-12
// magnetic field, 13 x tilt, 14 y tilt, 15 heading (degrees).
//
// Only the first report of each batch the library hands over is used. A
// report whose magnetic values are not all below 1000 carries no compass
// reading: the previous field stays, for the outputs and the heading.

#include "components/hardware/phidgets/InstPhidgets.h"
#include "components/hardware/phidgets/SpatialOrientation.h"

class CInstPhidgetsSpatial : public CInstPhidgets {
public:
    CInstPhidgetsSpatial(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Phidgets Spatial"; }
    CString GetDescription() override { return "Reads a Phidgets spatial sensor and its orientation"; }
    float R2L_GetFloat(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    static int DataRate(int milliseconds);

protected:
    void RegisterHandlers(const PhidgetLibrary& library) override;
    void OnReport(SyncEvent& event) override;
    void OnAttached() override;

private:
    double m_acceleration[3] = {};
    double m_angularRate[3] = {};
    double m_magneticField[3] = {};
    int m_compassTime[2] = {}; // seconds, microseconds of the last compass reading; kept, not shown
    SpatialOrientation m_orientation;
};
