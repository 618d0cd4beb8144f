#pragma once

// The byte streams that image reading and writing take (the COM IStream
// the drawing code is written against): reads and writes at a seek
// position, reference counted. SHCreateMemStream makes one over a growing
// block of memory, initialised with a copy of the given bytes.

#include "platform/WinTypes.h"

#include <vector>

using HRESULT = LONG;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001);

enum STREAM_SEEK : DWORD { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };

class IStream {
public:
    virtual ULONG AddRef() = 0;
    // Deletes the stream when the last reference goes.
    virtual ULONG Release() = 0;
    // Up to cb bytes from the position; S_FALSE when fewer were there.
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
    virtual HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition) = 0;

protected:
    virtual ~IStream() = default;
};

// A memory stream holding a copy of the size bytes at init (none for a
// null init), positioned at its start, with one reference; null only when
// memory runs out.
IStream* SHCreateMemStream(const BYTE* init, UINT size);

// Everything from the start of a stream to its end; the position is left
// at the end. Empty when the stream cannot seek or read.
std::vector<BYTE> ReadWholeStream(IStream* stream);
