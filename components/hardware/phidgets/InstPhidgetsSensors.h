#pragma once

// The measuring devices of the Phidgets family. Each sets its device's
// parameters from inputs from 2 on (while attached) and passes the device's
// reports to its outputs after output 0.
//
// CInstPhidgetsAccel (570): inputs 2-4 change triggers of axes 0-2;
//   outputs 1-3 accelerations.
// CInstPhidgetsTemp (569): inputs 2-5 thermocouple types ("J", "E", "T";
//   anything else K), 6-9 change triggers; outputs 1 ambient temperature
//   (asked of the device at each pull), 2-5 temperatures.
// CInstPhidgetsBridge (1030): input 2 data rate (ms, a multiple of 8 from 8
//   to 1000), then per bridge 0-3 enabled (3, 5, 7, 9) and gain (4, 6, 8,
//   10: the nearest of 1, 8, 16, 32, 64, 128); outputs 1-4 bridge values.
// CInstPhidgetsFreqCtr (1028): per channel 0-1 (inputs 2-5, 6-9) enabled,
//   filter, time-out, reset; outputs per channel (1-3, 4-6) frequency
//   (asked of the device at each pull), total time, total count.
// CInstPhidgetsEncoder (578): inputs 2 encoder, 3 enabled, 4 position to
//   set; outputs 1 encoder count, 2 encoder, 3 position, 4 position change,
//   5 time, 6 index position, 7-10 digital inputs. A position report of
//   another encoder selects that encoder.
// CInstPhidgetsGPS (1027): no inputs of its own; outputs 1 fix, 2
//   latitude, 3 longitude, 4 altitude, 5 velocity, 6 heading.

#include "components/hardware/phidgets/InstPhidgets.h"

class CInstPhidgetsAccel : public CInstPhidgets {
public:
    CInstPhidgetsAccel(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Phidgets Accel"; }
    CString GetDescription() override { return "Reads a Phidgets accelerometer"; }
    void L2R_TriggerId(int id, short index) override;

protected:
    void RegisterHandlers(const PhidgetLibrary& library) override;
};

class CInstPhidgetsTemp : public CInstPhidgets {
public:
    CInstPhidgetsTemp(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Phidgets Temp"; }
    CString GetDescription() override { return "Reads a Phidgets temperature sensor"; }
    float R2L_GetFloat(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    static int ThermocoupleType(const CString& text);

protected:
    void RegisterHandlers(const PhidgetLibrary& library) override;
};

class CInstPhidgetsBridge : public CInstPhidgets {
public:
    CInstPhidgetsBridge(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Phidgets Bridge"; }
    CString GetDescription() override { return "Reads a Phidgets bridge sensor interface"; }
    void L2R_TriggerId(int id, short index) override;

    static int DataRate(int milliseconds);
    static int GainCode(int gain);

protected:
    void RegisterHandlers(const PhidgetLibrary& library) override;
};

class CInstPhidgetsFreqCtr : public CInstPhidgets {
public:
    CInstPhidgetsFreqCtr(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Phidgets Frequency"; }
    CString GetDescription() override { return "Reads a Phidgets frequency counter"; }
    float R2L_GetFloat(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

protected:
    void RegisterHandlers(const PhidgetLibrary& library) override;
};

class CInstPhidgetsEncoder : public CInstPhidgets {
public:
    CInstPhidgetsEncoder(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Phidgets Encoder"; }
    CString GetDescription() override { return "Reads a Phidgets encoder interface"; }
    void L2R_TriggerId(int id, short index) override;

protected:
    void RegisterHandlers(const PhidgetLibrary& library) override;
    void OnReport(SyncEvent& event) override;
    void OnAttached() override { ReadCounts(); }
    void OnDetached() override { ReadCounts(); }

private:
    void Refresh(bool zeroChange);
    void ReadCounts();

    int m_inputCount = 0; // the library's answer on attach; shown nowhere
};

class CInstPhidgetsGPS : public CInstPhidgets {
public:
    CInstPhidgetsGPS(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Phidgets GPS"; }
    CString GetDescription() override { return "Reads a Phidgets GPS receiver"; }

protected:
    void RegisterHandlers(const PhidgetLibrary& library) override;
    void OnReport(SyncEvent& event) override;
};
