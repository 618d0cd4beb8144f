/*
 * Builds archive bytes by hand and runs store or load callbacks over memory files, so tests can
 * compare both directions without touching the disk.
 */
#pragma once

// Hand-written archive bytes for record tests, and archives over them.

#include "platform/Archive.h"
#include "platform/File.h"

#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using Bytes = std::vector<BYTE>;

// Appends little-endian values, as the archive writes them.
class ByteWriter {
public:
    ByteWriter& u8(unsigned v) { return put(static_cast<BYTE>(v)); }
    ByteWriter& u16(unsigned v) { return put(static_cast<WORD>(v)); }
    ByteWriter& u32(DWORD v) { return put(v); }
    ByteWriter& u64(ULONGLONG v) { return put(v); }
    ByteWriter& f32(float v) { return put(v); }
    ByteWriter& f64(double v) { return put(v); }
    // Short strings only: a one-byte length, then the characters.
    ByteWriter& str(const std::string& s)
    {
        // The cast keeps one byte, so a string of 300 characters would be given the length 44.
        u8(static_cast<unsigned>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }

    Bytes bytes;

private:
    template <class T>
    ByteWriter& put(T v)
    {
        BYTE raw[sizeof v];
        // Copies the value in the machine's own byte order, which is little-endian on x86.
        std::memcpy(raw, &v, sizeof v);
        bytes.insert(bytes.end(), raw, raw + sizeof v);
        return *this;
    }
};

inline Bytes StoreToBytes(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        // The inner scope ends the archive before the file's buffer is taken.
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    const auto length = static_cast<size_t>(file.GetLength());
    // Detach hands over the buffer, so it is copied and then freed here.
    BYTE* data = file.Detach();
    Bytes bytes(data, data + length);
    std::free(data);
    return bytes;
}

inline void LoadFromBytes(Bytes bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    read(ar);
}
