/*
 * Declares the data layouts, callback types and function table through which components call a
 * library that is loaded at run time. Two macro lists name the functions, and each row is expanded
 * twice: into a function pointer in PhidgetLibrary, and into a symbol lookup where the table is
 * filled, so the two cannot drift apart. A caller gets the table, obtains a handle from a create
 * member and passes it as the first argument to the other members. A symbol lookup goes by name,
 * so a wrong signature or struct layout here would not be noticed at loading.
 */
#pragma once

// The Phidget 21 library's entry points that the Phidgets components call,
// loaded with the dynamic loader when a component first needs them, so that
// a plug-in without Phidgets components never maps the library. Every
// device kind's object is one opaque handle type here; the library's typed
// handles are all pointers to its objects.
//
// Handlers run on the library's own threads with the user pointer they
// were registered with; after CPhidget_delete returns, the library calls
// none of a handle's handlers again.

#include <cstdint>

// The type is only declared, so a handle can be stored, compared and passed on but not looked
// into, and it is released with deleteHandle, not with delete. As all device kinds share the type,
// the compiler cannot tell them apart: a stepper's handle given to servoSetPosition compiles. The
// caller has to keep each handle with the calls of its own kind.
struct CPhidget;
using PhidgetHandle = CPhidget*;

// One report of a spatial sensor, as the library hands it over.
struct PhidgetSpatialData {
    // Offsets 0 to 23. The three slots are there whatever the device has;
    // spatialGetAccelerationAxisCount asks for the number of axes, so the array's length must not
    // be taken for the device's count.
    double acceleration[3];
    // Offsets 24 to 47. The gyro's axis count is asked separately, with spatialGetGyroAxisCount,
    // and need not equal that of the acceleration.
    double angularRate[3];
    // Offsets 48 to 71. The three arrays have the same type and size, so exchanging two of them
    // would compile and pass the size check below, yet mix up the readings.
    double magneticField[3];
    // Starts at offset 72, behind nine doubles of 8 bytes. The struct type has no name, so code
    // that keeps a copy of the time uses auto, decltype or the two fields.
    struct {
        // Widen this before turning it into microseconds: as an int, 2148 * 1000000 = 2148000000
        // is already above the largest 32-bit value, 2147483647.
        int seconds;
        // Belongs to seconds and means little alone: 3 and 250000 together are 3.25 seconds. To
        // order two reports, compare the seconds first and this field only when they are equal.
        int microseconds;
    } timestamp;
};
// Nine doubles and two ints make 72 + 8 = 80 bytes. The check sees only the total: without
// microseconds the fields would end at 76, and where doubles are aligned to 8, padding would bring
// the struct back to 80. Order and types therefore have to be checked by eye after a change. The
// handler gets an array of pointers, so a report is read as reports[i]->acceleration, and 80 is
// not the distance from one report to the next.
static_assert(sizeof(PhidgetSpatialData) == 80);

// The infrared code information record, in the library's layout.
struct PhidgetIrCodeInfo {
    // Offset 0. irTransmit takes the data and this record but no length, so the number of bits has
    // to be told here. The code handler, in contrast, receives the length and the bit count as
    // arguments of their own.
    int bitCount;
    int encoding;
    // Offset 8. The learn handler has an argument of the same name beside the record, so write
    // info->length where this field is meant.
    int length;
    // Offset 12. From here to minRepeat there are only ints and arrays of ints, which follow one
    // another without padding: trail is at 16, header at 20, one at 28, zero at 36 and repeat at
    // 44.
    int gap;
    int trail;
    // header, one and zero are pairs of the same type. The library knows them only by their
    // offsets, so reordering these declarations would exchange their meaning without any compile
    // error.
    int header[2];
    int one[2];
    // Offsets 36 to 43. An index of 2 would already be the address of repeat[0], since 36 + 2 * 4
    // = 44, so keep to 0 and 1.
    int zero[2];
    // 26 ints take 104 bytes, offsets 44 to 147. The array lies inside the record, so its length
    // is part of the layout: one more int would move minRepeat and all that follows by 4 bytes.
    // The fields have no default values, so a record filled by hand should start as
    // PhidgetIrCodeInfo info{}, which sets the unused entries to zero.
    int repeat[26];
    int minRepeat;
    // Offsets 152 to 167, room for 128 bits. The length must stay exactly 16: with 13, 14 or 15
    // bytes, padding would still put carrierFrequency at 168 and the total at 176, so the size
    // check would not notice the change.
    unsigned char toggleMask[16];
    int carrierFrequency;
    // Offset 172, the last 4 bytes. The record ends at 176 without padding behind it, so a field
    // added here would raise the size and stop the build at the check below.
    int dutyCycle;
};
// The sum is 20 for the five single ints, 24 for the three pairs, 104 for repeat, 4 for minRepeat,
// 16 for the mask and 8 for the last two ints. The record is passed by pointer without its size,
// so if this struct were shorter than the library's, the library would reach past its end in
// irTransmit.
static_assert(sizeof(PhidgetIrCodeInfo) == 176);

using PhidgetEventHandler = int (*)(PhidgetHandle, void* user);
using PhidgetIntIntHandler = int (*)(PhidgetHandle, void* user, int index, int value);
using PhidgetIntDoubleHandler = int (*)(PhidgetHandle, void* user, int index, double value);
using PhidgetIntInt64Handler = int (*)(PhidgetHandle, void* user, int index, long long value);
using PhidgetThreeIntHandler = int (*)(PhidgetHandle, void* user, int index, int time, int value);
using PhidgetThreeDoubleHandler = int (*)(PhidgetHandle, void* user, double, double, double);
using PhidgetIntHandler = int (*)(PhidgetHandle, void* user, int value);
using PhidgetSpatialHandler = int (*)(PhidgetHandle, void* user, PhidgetSpatialData** reports, int count);
using PhidgetTagHandler = int (*)(PhidgetHandle, void* user, unsigned char* tag, int protocol);
using PhidgetIrCodeHandler = int (*)(PhidgetHandle, void* user, unsigned char* data, int length, int bitCount,
                                     int repeat);
using PhidgetIrLearnHandler = int (*)(PhidgetHandle, void* user, unsigned char* data, int length,
                                      PhidgetIrCodeInfo* info);

// Columns: member, exported name, parameters after the handle.
#define QM_PHIDGET_CALLS(X)                                                                                            \
    X(open, CPhidget_open, int serial)                                                                                 \
    X(openRemote, CPhidget_openRemote, int serial, const char* serverId, const char* password)                         \
    X(openRemoteIP, CPhidget_openRemoteIP, int serial, const char* address, int port, const char* password)            \
    X(close, CPhidget_close)                                                                                           \
    X(deleteHandle, CPhidget_delete)                                                                                   \
    X(getDeviceID, CPhidget_getDeviceID, int* id)                                                                      \
    X(setOnAttach, CPhidget_set_OnAttach_Handler, PhidgetEventHandler, void*)                                          \
    X(setOnDetach, CPhidget_set_OnDetach_Handler, PhidgetEventHandler, void*)                                          \
    X(ifKitSetOnSensorChange, CPhidgetInterfaceKit_set_OnSensorChange_Handler, PhidgetIntIntHandler, void*)            \
    X(ifKitSetOnInputChange, CPhidgetInterfaceKit_set_OnInputChange_Handler, PhidgetIntIntHandler, void*)              \
    X(ifKitSetOutputState, CPhidgetInterfaceKit_setOutputState, int index, int state)                                  \
    X(ifKitSetSensorChangeTrigger, CPhidgetInterfaceKit_setSensorChangeTrigger, int index, int trigger)                \
    X(lcdSetDisplayString, CPhidgetTextLCD_setDisplayString, int row, char* text)                                      \
    X(lcdSetDisplayCharacter, CPhidgetTextLCD_setDisplayCharacter, int row, int column, unsigned char character)       \
    X(lcdSetCursorOn, CPhidgetTextLCD_setCursorOn, int on)                                                             \
    X(lcdSetCursorBlink, CPhidgetTextLCD_setCursorBlink, int on)                                                       \
    X(lcdSetBacklight, CPhidgetTextLCD_setBacklight, int on)                                                           \
    X(lcdSetContrast, CPhidgetTextLCD_setContrast, int value)                                                          \
    X(lcdSetBrightness, CPhidgetTextLCD_setBrightness, int value)                                                      \
    X(lcdSetScreen, CPhidgetTextLCD_setScreen, int screen)                                                             \
    X(lcdSetScreenSize, CPhidgetTextLCD_setScreenSize, int code)                                                       \
    X(servoSetOnPositionChange, CPhidgetAdvancedServo_set_OnPositionChange_Handler, PhidgetIntDoubleHandler, void*)    \
    X(servoSetOnVelocityChange, CPhidgetAdvancedServo_set_OnVelocityChange_Handler, PhidgetIntDoubleHandler, void*)    \
    X(servoSetServoType, CPhidgetAdvancedServo_setServoType, int index, int type)                                      \
    X(servoSetEngaged, CPhidgetAdvancedServo_setEngaged, int index, int on)                                            \
    X(servoSetSpeedRampingOn, CPhidgetAdvancedServo_setSpeedRampingOn, int index, int on)                              \
    X(servoSetPosition, CPhidgetAdvancedServo_setPosition, int index, double value)                                    \
    X(servoSetVelocityLimit, CPhidgetAdvancedServo_setVelocityLimit, int index, double value)                          \
    X(servoSetAcceleration, CPhidgetAdvancedServo_setAcceleration, int index, double value)                            \
    X(servoSetPositionMin, CPhidgetAdvancedServo_setPositionMin, int index, double value)                              \
    X(servoSetPositionMax, CPhidgetAdvancedServo_setPositionMax, int index, double value)                              \
    X(servoGetMotorCount, CPhidgetAdvancedServo_getMotorCount, int* count)                                             \
    X(servoGetStopped, CPhidgetAdvancedServo_getStopped, int index, int* stopped)                                      \
    X(servoGetVelocityMin, CPhidgetAdvancedServo_getVelocityMin, int index, double* value)                             \
    X(servoGetVelocityMax, CPhidgetAdvancedServo_getVelocityMax, int index, double* value)                             \
    X(servoGetAccelerationMin, CPhidgetAdvancedServo_getAccelerationMin, int index, double* value)                     \
    X(servoGetAccelerationMax, CPhidgetAdvancedServo_getAccelerationMax, int index, double* value)                     \
    X(servoGetPositionMin, CPhidgetAdvancedServo_getPositionMin, int index, double* value)                             \
    X(servoGetPositionMax, CPhidgetAdvancedServo_getPositionMax, int index, double* value)                             \
    X(motorSetOnVelocityChange, CPhidgetMotorControl_set_OnVelocityChange_Handler, PhidgetIntDoubleHandler, void*)     \
    X(motorSetOnInputChange, CPhidgetMotorControl_set_OnInputChange_Handler, PhidgetIntIntHandler, void*)              \
    X(motorSetOnSensorUpdate, CPhidgetMotorControl_set_OnSensorUpdate_Handler, PhidgetIntIntHandler, void*)            \
    X(motorSetOnEncoderPositionChange, CPhidgetMotorControl_set_OnEncoderPositionChange_Handler,                       \
      PhidgetThreeIntHandler, void*)                                                                                   \
    X(motorSetOnBackEMFUpdate, CPhidgetMotorControl_set_OnBackEMFUpdate_Handler, PhidgetIntDoubleHandler, void*)       \
    X(motorSetVelocity, CPhidgetMotorControl_setVelocity, int index, double value)                                     \
    X(motorSetAcceleration, CPhidgetMotorControl_setAcceleration, int index, double value)                             \
    X(motorSetBraking, CPhidgetMotorControl_setBraking, int index, double value)                                       \
    X(motorSetBackEMFSensingState, CPhidgetMotorControl_setBackEMFSensingState, int index, int on)                     \
    X(motorSetEncoderPosition, CPhidgetMotorControl_setEncoderPosition, int index, int position)                       \
    X(motorGetMotorCount, CPhidgetMotorControl_getMotorCount, int* count)                                              \
    X(motorGetVelocity, CPhidgetMotorControl_getVelocity, int index, double* value)                                    \
    X(motorGetAccelerationMin, CPhidgetMotorControl_getAccelerationMin, int index, double* value)                      \
    X(motorGetAccelerationMax, CPhidgetMotorControl_getAccelerationMax, int index, double* value)                      \
    X(motorGetEncoderPosition, CPhidgetMotorControl_getEncoderPosition, int index, int* position)                      \
    X(stepperSetOnPositionChange, CPhidgetStepper_set_OnPositionChange_Handler, PhidgetIntInt64Handler, void*)         \
    X(stepperSetOnVelocityChange, CPhidgetStepper_set_OnVelocityChange_Handler, PhidgetIntDoubleHandler, void*)        \
    X(stepperSetOnInputChange, CPhidgetStepper_set_OnInputChange_Handler, PhidgetIntIntHandler, void*)                 \
    X(stepperSetEngaged, CPhidgetStepper_setEngaged, int index, int on)                                                \
    X(stepperSetTargetPosition, CPhidgetStepper_setTargetPosition, int index, long long position)                      \
    X(stepperSetVelocityLimit, CPhidgetStepper_setVelocityLimit, int index, double value)                              \
    X(stepperSetAcceleration, CPhidgetStepper_setAcceleration, int index, double value)                                \
    X(stepperSetCurrentLimit, CPhidgetStepper_setCurrentLimit, int index, double value)                                \
    X(stepperSetCurrentPosition, CPhidgetStepper_setCurrentPosition, int index, long long position)                    \
    X(stepperGetMotorCount, CPhidgetStepper_getMotorCount, int* count)                                                 \
    X(stepperGetStopped, CPhidgetStepper_getStopped, int index, int* stopped)                                          \
    X(stepperGetCurrentPosition, CPhidgetStepper_getCurrentPosition, int index, long long* position)                   \
    X(stepperGetVelocity, CPhidgetStepper_getVelocity, int index, double* value)                                       \
    X(stepperGetVelocityMin, CPhidgetStepper_getVelocityMin, int index, double* value)                                 \
    X(stepperGetVelocityMax, CPhidgetStepper_getVelocityMax, int index, double* value)                                 \
    X(stepperGetAccelerationMin, CPhidgetStepper_getAccelerationMin, int index, double* value)                         \
    X(stepperGetAccelerationMax, CPhidgetStepper_getAccelerationMax, int index, double* value)                         \
    X(stepperGetCurrentMin, CPhidgetStepper_getCurrentMin, int index, double* value)                                   \
    X(stepperGetCurrentMax, CPhidgetStepper_getCurrentMax, int index, double* value)                                   \
    X(stepperGetPositionMin, CPhidgetStepper_getPositionMin, int index, long long* position)                           \
    X(stepperGetPositionMax, CPhidgetStepper_getPositionMax, int index, long long* position)                           \
    X(accelSetOnAccelerationChange, CPhidgetAccelerometer_set_OnAccelerationChange_Handler, PhidgetIntDoubleHandler,   \
      void*)                                                                                                           \
    X(accelSetAccelerationChangeTrigger, CPhidgetAccelerometer_setAccelerationChangeTrigger, int index, double value)  \
    X(tempSetOnTemperatureChange, CPhidgetTemperatureSensor_set_OnTemperatureChange_Handler, PhidgetIntDoubleHandler,  \
      void*)                                                                                                           \
    X(tempSetThermocoupleType, CPhidgetTemperatureSensor_setThermocoupleType, int index, int type)                     \
    X(tempSetTemperatureChangeTrigger, CPhidgetTemperatureSensor_setTemperatureChangeTrigger, int index, double value) \
    X(tempGetAmbientTemperature, CPhidgetTemperatureSensor_getAmbientTemperature, double* value)                       \
    X(bridgeSetOnBridgeData, CPhidgetBridge_set_OnBridgeData_Handler, PhidgetIntDoubleHandler, void*)                  \
    X(bridgeSetDataRate, CPhidgetBridge_setDataRate, int milliseconds)                                                 \
    X(bridgeSetEnabled, CPhidgetBridge_setEnabled, int index, int on)                                                  \
    X(bridgeSetGain, CPhidgetBridge_setGain, int index, int code)                                                      \
    X(freqSetOnCount, CPhidgetFrequencyCounter_set_OnCount_Handler, PhidgetThreeIntHandler, void*)                     \
    X(freqGetFrequency, CPhidgetFrequencyCounter_getFrequency, int index, double* value)                               \
    X(freqGetTotalCount, CPhidgetFrequencyCounter_getTotalCount, int index, long long* value)                          \
    X(freqGetTotalTime, CPhidgetFrequencyCounter_getTotalTime, int index, long long* value)                            \
    X(freqSetEnabled, CPhidgetFrequencyCounter_setEnabled, int index, int on)                                          \
    X(freqSetFilter, CPhidgetFrequencyCounter_setFilter, int index, int code)                                          \
    X(freqSetTimeout, CPhidgetFrequencyCounter_setTimeout, int index, int value)                                       \
    X(freqReset, CPhidgetFrequencyCounter_reset, int index)                                                            \
    X(encoderSetOnPositionChange, CPhidgetEncoder_set_OnPositionChange_Handler, PhidgetThreeIntHandler, void*)         \
    X(encoderSetOnInputChange, CPhidgetEncoder_set_OnInputChange_Handler, PhidgetIntIntHandler, void*)                 \
    X(encoderGetPosition, CPhidgetEncoder_getPosition, int index, int* position)                                       \
    X(encoderGetIndexPosition, CPhidgetEncoder_getIndexPosition, int index, int* position)                             \
    X(encoderSetPosition, CPhidgetEncoder_setPosition, int index, int position)                                        \
    X(encoderSetEnabled, CPhidgetEncoder_setEnabled, int index, int on)                                                \
    X(encoderGetEncoderCount, CPhidgetEncoder_getEncoderCount, int* count)                                             \
    X(encoderGetInputCount, CPhidgetEncoder_getInputCount, int* count)                                                 \
    X(gpsSetOnPositionChange, CPhidgetGPS_set_OnPositionChange_Handler, PhidgetThreeDoubleHandler, void*)              \
    X(gpsSetOnFixStatusChange, CPhidgetGPS_set_OnPositionFixStatusChange_Handler, PhidgetIntHandler, void*)            \
    X(gpsGetHeading, CPhidgetGPS_getHeading, double* value)                                                            \
    X(gpsGetVelocity, CPhidgetGPS_getVelocity, double* value)                                                          \
    X(spatialSetOnSpatialData, CPhidgetSpatial_set_OnSpatialData_Handler, PhidgetSpatialHandler, void*)                \
    X(spatialSetDataRate, CPhidgetSpatial_setDataRate, int milliseconds)                                               \
    X(spatialZeroGyro, CPhidgetSpatial_zeroGyro)                                                                       \
    X(spatialGetAccelerationAxisCount, CPhidgetSpatial_getAccelerationAxisCount, int* count)                           \
    X(spatialGetGyroAxisCount, CPhidgetSpatial_getGyroAxisCount, int* count)                                           \
    X(spatialGetCompassAxisCount, CPhidgetSpatial_getCompassAxisCount, int* count)                                     \
    X(rfidSetOnTag, CPhidgetRFID_set_OnTag2_Handler, PhidgetTagHandler, void*)                                         \
    X(rfidSetOnTagLost, CPhidgetRFID_set_OnTagLost2_Handler, PhidgetTagHandler, void*)                                 \
    X(rfidSetAntennaOn, CPhidgetRFID_setAntennaOn, int on)                                                             \
    X(rfidSetLEDOn, CPhidgetRFID_setLEDOn, int on)                                                                     \
    X(rfidSetOutputState, CPhidgetRFID_setOutputState, int index, int on)                                              \
    X(rfidGetAntennaOn, CPhidgetRFID_getAntennaOn, int* on)                                                            \
    X(irSetOnCode, CPhidgetIR_set_OnCode_Handler, PhidgetIrCodeHandler, void*)                                         \
    X(irSetOnLearn, CPhidgetIR_set_OnLearn_Handler, PhidgetIrLearnHandler, void*)                                      \
    X(irTransmit, CPhidgetIR_Transmit, unsigned char* data, PhidgetIrCodeInfo* info)                                   \
    X(ledGetLEDCount, CPhidgetLED_getLEDCount, int* count)                                                             \
    X(ledGetBrightness, CPhidgetLED_getBrightness, int index, double* value)                                           \
    X(ledSetBrightness, CPhidgetLED_setBrightness, int index, double value)                                            \
    X(ledSetVoltage, CPhidgetLED_setVoltage, int code)                                                                 \
    X(ledSetCurrentLimit, CPhidgetLED_setCurrentLimit, int code)                                                       \
    X(analogSetEnabled, CPhidgetAnalog_setEnabled, int index, int on)                                                  \
    X(analogSetVoltage, CPhidgetAnalog_setVoltage, int index, double value)

// The create calls, one per device kind: member, exported name.
#define QM_PHIDGET_CREATES(X)                                                                                          \
    X(createInterfaceKit, CPhidgetInterfaceKit_create)                                                                 \
    X(createTextLCD, CPhidgetTextLCD_create)                                                                           \
    X(createAdvancedServo, CPhidgetAdvancedServo_create)                                                               \
    X(createMotorControl, CPhidgetMotorControl_create)                                                                 \
    X(createStepper, CPhidgetStepper_create)                                                                           \
    X(createAccelerometer, CPhidgetAccelerometer_create)                                                               \
    X(createSpatial, CPhidgetSpatial_create)                                                                           \
    X(createTemperatureSensor, CPhidgetTemperatureSensor_create)                                                       \
    X(createBridge, CPhidgetBridge_create)                                                                             \
    X(createFrequencyCounter, CPhidgetFrequencyCounter_create)                                                         \
    X(createEncoder, CPhidgetEncoder_create)                                                                           \
    X(createGPS, CPhidgetGPS_create)                                                                                   \
    X(createRFID, CPhidgetRFID_create)                                                                                 \
    X(createIR, CPhidgetIR_create)                                                                                     \
    X(createLED, CPhidgetLED_create)                                                                                   \
    X(createAnalog, CPhidgetAnalog_create)

// One function pointer per row of the two lists, in the order of the rows. The get calls hand
// their value back through a pointer parameter, so the returned int is not the value asked for. A
// new row adds the member here and its lookup in the loading code at once, and it also makes that
// export a requirement: if one name does not resolve, the caller gets no table at all, even for
// devices that never use the function.
struct PhidgetLibrary {
// The handle comes first in every row's signature, so the lists leave it out, and __VA_OPT__
// writes the comma only when more parameters follow. X(close, CPhidget_close) becomes int
// (*close)(PhidgetHandle), while X(open, CPhidget_open, int serial) becomes int
// (*open)(PhidgetHandle, int serial). Without __VA_OPT__ the first would end in a stray comma. The
// exported name is not used here; it matters only for the lookup.
#define QM_PHIDGET_MEMBER(member, name, ...) int (*member)(PhidgetHandle __VA_OPT__(, ) __VA_ARGS__) = nullptr;
    // Rows such as setOnAttach give bare types, which is enough in a function pointer's parameter
    // list. The handler types in the rows let the compiler check the callbacks:
    // stepperSetOnPositionChange wants a long long value, so a servo's handler with a double is
    // refused. The create calls need a macro of their own because they take a PhidgetHandle*,
    // through which the new handle comes back, where the rows here take the handle itself. Each
    // helper macro is undefined after use, so files that include this header do not see it.
    QM_PHIDGET_CALLS(QM_PHIDGET_MEMBER)
#undef QM_PHIDGET_MEMBER
#define QM_PHIDGET_CREATE_MEMBER(member, name) int (*member)(PhidgetHandle*) = nullptr;
    QM_PHIDGET_CREATES(QM_PHIDGET_CREATE_MEMBER)
#undef QM_PHIDGET_CREATE_MEMBER
};

// Null where the library, or one of the entry points above, is missing.
const PhidgetLibrary* GetPhidgetLibrary();

// Tests only: the library file loaded in place of the Phidget 21 library
// (a fake device library exporting the same names). Takes effect when
// called before the first GetPhidgetLibrary.
void UsePhidgetLibraryFile(const char* fileName);
