#pragma once

// The LabJack UD driver's entry points that the LabJack components call,
// with the driver's published signatures (long is 32 bits here, as in the
// driver), loaded by name when a component first opens a device, so that a
// plug-in without LabJack components never maps the driver. Null where the
// driver, or one of the entry points below, is missing.
//
// Every call returns the driver's error code, 0 for success.

// Columns: member, exported name, parameters.
#define QM_LABJACK_CALLS(X)                                                                                            \
    X(openLabJack, OpenLabJack, long deviceType, long connectionType, const char* address, long firstFound,            \
      long* handle)                                                                                                    \
    X(ePut, ePut, long handle, long ioType, long channel, double value, long x1)                                       \
    X(addRequest, AddRequest, long handle, long ioType, long channel, double value, long x1, double userData)          \
    X(goOne, GoOne, long handle)                                                                                       \
    X(getResult, GetResult, long handle, long ioType, long channel, double* value)                                     \
    X(eDAC, eDAC, long handle, long channel, double voltage, long binary, long reserved1, long reserved2)              \
    X(eDO, eDO, long handle, long channel, long state)                                                                 \
    X(eTCConfig, eTCConfig, long handle, long* enableTimers, long* enableCounters, long pinOffset, long clockBase,     \
      long clockDivisor, long* timerModes, double* timerValues, long reserved1, long reserved2)                        \
    X(eTCValues, eTCValues, long handle, long* readTimers, long* updateResetTimers, long* readCounters,                \
      long* resetCounters, double* timerValues, double* counterValues, long reserved1, long reserved2)

struct LabJackLibrary {
#define QM_LABJACK_MEMBER(member, name, ...) long (*member)(__VA_ARGS__) = nullptr;
    QM_LABJACK_CALLS(QM_LABJACK_MEMBER)
#undef QM_LABJACK_MEMBER
};

// The driver's file name, as the dynamic loader finds it.
constexpr const char* kLabJackLibraryFile = "liblabjackud.so";

// Loaded once; null when it could not be loaded whole.
const LabJackLibrary* GetLabJackLibrary();
