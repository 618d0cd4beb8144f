#pragma once

// The RFID reader, the infrared receiver and transmitter, the LED
// controller and the analog output board of the Phidgets family.
//
// CInstPhidgetsRFID (580): inputs 2 antenna on (also output 1), 3 LED on,
//   4-5 digital outputs, reaching the library whenever a device handle
//   exists; outputs 1 antenna on (read again on every attach and detach),
//   2 tag present, 3 the tag as ten hexadecimal digits.
// CInstPhidgetsIR (571): inputs 2 learned-code text (PhidgetsIrCode.h), 3
//   send it; outputs 1 the last code received in hexadecimal, 2 the last
//   learned-code text, 3 the repeat count of a held key.
// CInstPhidgetsLED (576): inputs 2 LED index (reads its brightness), 3
//   brightness 0-100, 4 voltage and 5 current limit (codes 0-3); outputs 1
//   LED count (read on attach), 2 brightness.
// CInstPhidgetsAnalog (1029): per channel 0-3 an enabled (2, 4, 6, 8) and a
//   voltage input (3, 5, 7, 9; -10 to 10 V); no outputs beyond output 0.

#include "components/hardware/phidgets/InstPhidgets.h"

class CInstPhidgetsRFID : public CInstPhidgets {
public:
    CInstPhidgetsRFID(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Phidgets RFID"; }
    CString GetDescription() override { return "Reads the tags at a Phidgets RFID reader"; }
    void L2R_TriggerId(int id, short index) override;

protected:
    void RegisterHandlers(const PhidgetLibrary& library) override;
    void OnAttached() override { ReadAntenna(); }
    void OnDetached() override { ReadAntenna(); }

private:
    void ReadAntenna();
};

class CInstPhidgetsIR : public CInstPhidgets {
public:
    CInstPhidgetsIR(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Phidgets IR"; }
    CString GetDescription() override { return "Receives, learns and sends infrared codes"; }
    void L2R_TriggerId(int id, short index) override;

protected:
    void RegisterHandlers(const PhidgetLibrary& library) override;
    void OnReport(SyncEvent& event) override;
};

class CInstPhidgetsLED : public CInstPhidgets {
public:
    CInstPhidgetsLED(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Phidgets LED"; }
    CString GetDescription() override { return "Drives the LEDs of a Phidgets LED controller"; }
    int R2L_GetInt(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

protected:
    void OnAttached() override;

private:
    int m_led = 0;
    double m_brightness = 0.0;
};

class CInstPhidgetsAnalog : public CInstPhidgets {
public:
    CInstPhidgetsAnalog(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Phidgets Analog"; }
    CString GetDescription() override { return "Drives the voltage outputs of a Phidgets analog board"; }
    void L2R_TriggerId(int id, short index) override;
};
