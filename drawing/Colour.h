#pragma once

#include "platform/WinTypes.h"

#include <algorithm>

// Each of alpha, red, green and blue moved from a towards b by t, clamped to
// 0..255 and truncated.
inline DWORD BlendColor(DWORD a, DWORD b, float t)
{
    DWORD result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float from = static_cast<float>((a >> shift) & 0xFF);
        const float to = static_cast<float>((b >> shift) & 0xFF);
        const float value = std::clamp(from + (to - from) * t, 0.0f, 255.0f);
        result |= static_cast<DWORD>(value) << shift;
    }
    return result;
}
