#pragma once

// The servo, DC motor and stepper controllers: each addresses one motor at
// a time. Input 2 selects the motor; the other inputs set its parameters
// and the outputs show its state. The selected index is the one value that
// the library's threads read of the component (to pass on only the
// selected motor's position and velocity reports), so it lives in the
// callbacks as an atomic.
//
// CInstPhidgetsAdvServo (574), inputs: 2 motor, 3 servo type (also reads
// the motor's limits into outputs 5-10), 4 engaged, 5 speed ramping, 6
// position, 7 velocity limit, 8 acceleration, 9-10 position minimum and
// maximum; they reach the library whenever a device handle exists.
// Outputs: 1 motor count, 2 stopped, 3 position, 4 velocity, 5-6 velocity
// minimum and maximum, 7-8 acceleration minimum and maximum, 9-10 position
// minimum and maximum.
//
// CInstPhidgetsMotorControl (577), inputs (while attached): 2 motor (reads
// its velocity and acceleration limits), 3 velocity, 4 acceleration, 5
// braking 0-100, 6 encoder position, 7 back-EMF sensing. Outputs: 1 motor
// count, 2 velocity, 3-4 acceleration minimum and maximum, 5-8 digital
// inputs, 9-10 sensors, 11 encoder position, 12 back-EMF (of any motor).
//
// CInstPhidgetsStepper (575), inputs (while attached): 2 motor (reads its
// whole state), 3 engaged, 4 target position, 5 velocity limit, 6
// acceleration, 7 current limit, 8 zero the position. Outputs: 1 motor
// count, 2 stopped, 3 position, 4 velocity, 5-10 velocity, acceleration and
// current minima and maxima, 11-12 position limits, 13-16 digital inputs.
//
// All three read the motor count on every attach and detach report; the
// servo and the stepper check the stopped state on every velocity report.

#include "components/hardware/phidgets/InstPhidgets.h"

class CInstPhidgetsMotorBase : public CInstPhidgets {
public:
    using CountGetter = int (*PhidgetLibrary::*)(PhidgetHandle, int*);
    using StoppedGetter = int (*PhidgetLibrary::*)(PhidgetHandle, int, int*);

protected:
    CInstPhidgetsMotorBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                           const PhidgetsKind& kind, CountGetter count, StoppedGetter stopped);

    void OnAttached() override { ReadMotorCount(); }
    void OnDetached() override { ReadMotorCount(); }
    void OnReport(SyncEvent& event) override;

    int Selected() { return Callbacks().selected; }
    void Select(int motor) { Callbacks().selected = motor; }

private:
    void ReadMotorCount();

    CountGetter m_count;
    StoppedGetter m_stopped; // null: no stopped check
};

class CInstPhidgetsAdvServo : public CInstPhidgetsMotorBase {
public:
    CInstPhidgetsAdvServo(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Phidgets Adv Servo"; }
    CString GetDescription() override { return "Drives the servos of a Phidgets servo controller"; }
    void L2R_TriggerId(int id, short index) override;

protected:
    void RegisterHandlers(const PhidgetLibrary& library) override;
};

class CInstPhidgetsMotorControl : public CInstPhidgetsMotorBase {
public:
    CInstPhidgetsMotorControl(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Phidgets Motor Control"; }
    CString GetDescription() override { return "Drives the DC motors of a Phidgets motor controller"; }
    void L2R_TriggerId(int id, short index) override;

protected:
    void RegisterHandlers(const PhidgetLibrary& library) override;
};

class CInstPhidgetsStepper : public CInstPhidgetsMotorBase {
public:
    CInstPhidgetsStepper(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Phidgets Stepper"; }
    CString GetDescription() override { return "Drives the steppers of a Phidgets stepper controller"; }
    void L2R_TriggerId(int id, short index) override;

protected:
    void RegisterHandlers(const PhidgetLibrary& library) override;
};
