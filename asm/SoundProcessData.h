#pragma once

// The data block of a sound process: a 16-byte aligned, zero-filled buffer
// whose fixed layout (DataBlockLayout.h) is shared with generated code.
// Owned by exactly one sound process, or by a poly process list as the
// template of its voice groups.

#include "platform/WinTypes.h"

class CSoundProcessData {
public:
    explicit CSoundProcessData(bool poly = false) : m_poly(poly) {}
    ~CSoundProcessData();
    CSoundProcessData(const CSoundProcessData&) = delete;
    CSoundProcessData& operator=(const CSoundProcessData&) = delete;

    // Frees the old block, then allocates size zeroed bytes. A size below 1,
    // or memory that cannot be had, leaves the block empty and returns
    // false. Poly blocks big enough to hold them get the is-poly lanes set.
    bool Allocate(int size);
    void Free();

    BYTE* GetBuffer() const { return m_buffer; }
    int GetSize() const { return m_size; }
    bool IsPoly() const { return m_poly; }
    void SetPoly(bool poly) { m_poly = poly; }

    // True when [offset, offset + bytes) lies inside the block.
    bool Contains(DWORD offset, DWORD bytes) const;

private:
    BYTE* m_buffer = nullptr; // null while the size is 0
    int m_size = 0;
    bool m_poly;
};
