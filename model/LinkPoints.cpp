/*
 * Edits a flat array in which point i takes elements 2i and 2i + 1. Each change adds or removes
 * whole pairs, so the point count stays half the array's size.
 */
#include "model/LinkPoints.h"

#include <cstddef>

bool CLinkPoints::AddPoint(short x, short y)
{
    if (GetCount() >= kMaxPoints)
        return false;
    m_coordinates.push_back(x);
    m_coordinates.push_back(y);
    return true;
}

bool CLinkPoints::InsertPoint(int i, short x, short y)
{
    if (i < 0)
        i = 0;
    // An i equal to the count is refused too, so a new last point has to go through AddPoint.
    if (!Exists(i) || GetCount() >= kMaxPoints)
        return false;
    m_coordinates.insert(m_coordinates.begin() + 2 * i, {x, y});
    return true;
}

void CLinkPoints::RemovePoint(int i)
{
    if (Exists(i))
        m_coordinates.erase(m_coordinates.begin() + 2 * i, m_coordinates.begin() + 2 * i + 2);
}

void CLinkPoints::SetPoint(int i, short x, short y)
{
    if (!Exists(i))
        return;
    m_coordinates[2 * i] = x;
    m_coordinates[2 * i + 1] = y;
}

short CLinkPoints::GetX(int i) const
{
    return Exists(i) ? m_coordinates[2 * i] : 0;
}

short CLinkPoints::GetY(int i) const
{
    return Exists(i) ? m_coordinates[2 * i + 1] : 0;
}

void CLinkPoints::Offset(int dx, int dy)
{
    for (std::size_t v = 0; v < m_coordinates.size(); v += 2) {
        // The sum is made in int and then cut to 16 bits: 32767 + 1 gives 32768, which is stored
        // as -32768.
        m_coordinates[v] = static_cast<short>(static_cast<WORD>(m_coordinates[v] + dx));
        m_coordinates[v + 1] = static_cast<short>(static_cast<WORD>(m_coordinates[v + 1] + dy));
    }
}

void CLinkPoints::Clear()
{
    m_coordinates.clear();
    m_coordinates.shrink_to_fit();
}
