#pragma once

// The bend points of a link, in grid units.
//
// A link record stores its point count in one byte, so a link holds at
// most kMaxPoints points: more could not be saved and read back.

#include "platform/WinTypes.h"

#include <vector>

class CLinkPoints {
public:
    static constexpr int kMaxPoints = 255;

    // Appends a point; false (nothing added) when the list is full.
    bool AddPoint(short x, short y);
    // Inserts before point i (i below 0 counts as 0); nothing unless point i
    // exists and the list has room.
    bool InsertPoint(int i, short x, short y);
    void RemovePoint(int i);
    void SetPoint(int i, short x, short y);
    // 0 for a point that does not exist.
    short GetX(int i) const;
    short GetY(int i) const;
    int GetCount() const { return static_cast<int>(m_coordinates.size() / 2); }
    // Moves every point; coordinates wrap at 16 bits.
    void Offset(int dx, int dy);
    void Clear();

private:
    bool Exists(int i) const { return i >= 0 && i < GetCount(); }

    std::vector<short> m_coordinates; // x and y alternating
};
