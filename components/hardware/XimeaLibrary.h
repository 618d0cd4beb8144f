#pragma once

// The entry points of the Ximea camera library (m3api) that the camera
// component calls, with their published signatures, loaded by name when a
// component first needs them. Null where the library cannot be loaded or
// lacks one of them. GUI thread only.

#include "platform/WinTypes.h"

// The library's image record: the component sets the size and asks for
// the library's own buffer, and reads the format, width and height.
struct XimeaImage {
    DWORD size = sizeof(XimeaImage);
    void* buffer = nullptr;
    DWORD bufferSize = 0;
    int format = 0; // 0 8-bit mono, 1 16-bit mono, 2 24-bit RGB, 3 32-bit RGB
    DWORD width = 0;
    DWORD height = 0;
    BYTE unused[32] = {};
};
static_assert(sizeof(XimeaImage) == 56, "the library's record on 32-bit x86");

enum XimeaParamType { xiTypeInt = 0, xiTypeFloat = 1 };

struct XimeaLibrary {
    int (*openDevice)(DWORD index, void** device) = nullptr;
    int (*closeDevice)(void* device) = nullptr;
    int (*setParam)(void* device, const char* name, void* value, DWORD size, int type) = nullptr;
    int (*getImage)(void* device, DWORD timeoutMs, XimeaImage* image) = nullptr;
};

const XimeaLibrary* GetXimeaLibrary();
