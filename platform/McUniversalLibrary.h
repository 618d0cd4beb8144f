#pragma once

// The Measurement Computing Universal Library's entry points that the DAQ
// boards call, with the library's published signatures, loaded by name
// when a board first talks to the library, so that a plug-in without DAQ
// components never maps it. Null where the library, or one of the entry
// points below, is missing.
//
// Every call takes the board number under which the library knows the
// board (the first argument, or the second of cbSetConfig) and returns
// the library's error code, 0 for success.

// Columns: member, exported name, parameters.
#define QM_MCUL_CALLS(X)                                                                                               \
    X(dIn, cbDIn, int board, int portType, unsigned short* value)                                                      \
    X(aIn, cbAIn, int board, int channel, int range, unsigned short* value)                                            \
    X(toEngUnits, cbToEngUnits, int board, int range, unsigned short raw, float* value)                                \
    X(tIn, cbTIn, int board, int channel, int scale, float* value, int options)                                        \
    X(vIn, cbVIn, int board, int channel, int range, float* value, int options)                                        \
    X(cLoad, cbCLoad, int board, int reg, unsigned int value)                                                          \
    X(cIn, cbCIn, int board, int counter, unsigned short* count)                                                       \
    X(dBitOut, cbDBitOut, int board, int portType, int bit, unsigned short value)                                      \
    X(aOut, cbAOut, int board, int channel, int range, unsigned short value)                                           \
    X(setConfig, cbSetConfig, int infoType, int board, int device, int item, int value)                                \
    X(dConfigPort, cbDConfigPort, int board, int portType, int direction)                                              \
    X(dConfigBit, cbDConfigBit, int board, int portType, int bit, int direction)

struct McUniversalLibrary {
#define QM_MCUL_MEMBER(member, name, ...) int (*member)(__VA_ARGS__) = nullptr;
    QM_MCUL_CALLS(QM_MCUL_MEMBER)
#undef QM_MCUL_MEMBER
};

// The library's file name, as the dynamic loader finds it.
constexpr const char* kMcUniversalLibraryFile = "libcbw32.so";

// Loaded once; null when it could not be loaded whole.
const McUniversalLibrary* GetMcUniversalLibrary();
