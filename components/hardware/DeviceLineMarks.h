#pragma once

// The marks that the device components with configurable lines (the
// LabJack U3s, the Measurement Computing boards) draw over their body, one
// row of two grid units per line: a grey box over the pin that the line's
// role leaves idle, a tab naming the timer or counter that takes a line,
// and the board's line or terminal numbers, centred in the row.
//
// Rows are counted from the row of a pin the component names (its first
// line input, its first analog output); a row lies one grid unit above
// and below its pin. GUI thread (drawing).

#include "platform/CString.h"
#include "platform/Gdiplus.h"

#include <memory>

class CDeviceLineMarks {
public:
    // position: the component's grid position; bodyWidth: its symbol's
    // width; firstPinY: the y offset (grid units) of the pin of row 0.
    CDeviceLineMarks(Gdiplus::Graphics& g, const PointF& position, float zoom, float bodyWidth, float firstPinY);
    ~CDeviceLineMarks();
    CDeviceLineMarks(const CDeviceLineMarks&) = delete;
    CDeviceLineMarks& operator=(const CDeviceLineMarks&) = delete;

    // The box over the row's input pin, or over its output pin.
    void IdlePin(int row, bool overInput);
    // A tab with a round left end over the row's output pin, and its text.
    void Tab(int row, const CString& text);
    // The number centred across the body in the row.
    void Number(int row, int number);

private:
    float RowTop(int row) const { return m_firstRowTop + 2.0f * static_cast<float>(row) * m_zoom; }

    Gdiplus::Graphics& m_g;
    PointF m_position;
    float m_zoom;
    float m_bodyWidth;
    float m_firstRowTop; // pixels
    std::unique_ptr<Gdiplus::Font> m_font;
};
