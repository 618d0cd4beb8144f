#pragma once

// Free routines that components of several families call: the in-place
// complex fast Fourier transform of the spectrum, wave-table and mipmap
// components, the power-of-two floor they cut their lengths with, and the
// usable screen area of the accumulating mouse-drag components.

#include "platform/Geometry.h"
#include "platform/Handles.h"

#include <cstdint>

// Transforms re[k] + i im[k], k < count, in place by radix-2 decimation in
// time; count must be a power of two (1 leaves the arrays as they are).
// Direction 1 is the forward transform scaled by 1 / count,
//   X[k] = (1/n) sum_j x[j] e^(-2 pi i jk / n),
// any other direction the inverse without a factor,
//   x[j] = sum_k X[k] e^(+2 pi i jk / n),
// so a forward transform followed by an inverse one gives the input back.
// The twiddle factors come from the half-angle recurrence; nothing is
// allocated.
void ComputeFFT(std::int16_t direction, std::int32_t count, double* re, double* im);

// n itself for n < 2, else the largest power of two not above n.
std::uint32_t FloorPowerOfTwo(std::uint32_t n);

// The work area (the screen without task bars) of the monitor nearest to the
// window; without a window (null stands for the application's main window,
// which a plug-in has none of) the desktop window's rectangle.
RECT GetNearestMonitorWorkArea(HWND window);
