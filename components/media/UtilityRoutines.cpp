#include "components/media/UtilityRoutines.h"

#include "platform/Monitors.h"
#include "platform/Window.h"

#include <bit>
#include <cmath>
#include <utility>

void ComputeFFT(std::int16_t direction, std::int32_t count, double* re, double* im)
{
    const std::int32_t n = count;
    int stages = 0;
    for (std::int64_t size = 1; size * 2 <= n; size *= 2)
        ++stages;

    // Bit-reversal reordering.
    std::int32_t j = 0;
    for (std::int32_t i = 0; i < n - 1; ++i) {
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
        std::int32_t k = n / 2;
        while (k > 0 && k <= j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }

    // Butterflies; (c1, c2) is the stage's root of unity, (u1, u2) its
    // powers, both turned by recurrence. Short arrays run each stage twiddle
    // by twiddle across the whole array. In long ones that walks strides of
    // a power of two through memory, which the cache serves badly: there the
    // stages from groups of 16 on run group by group, each group turning its
    // own twiddles through the same recurrence (so the same values) while it
    // walks its elements in order.
    const std::int32_t groupByGroupFrom = n > 1024 ? 16 : n + 1;
    double c1 = -1.0, c2 = 0.0;
    std::int32_t l2 = 1;
    for (int stage = 0; stage < stages; ++stage) {
        const std::int32_t l1 = l2;
        l2 *= 2;
        auto butterfly = [re, im, l1](std::int32_t i, double u1, double u2) {
            const std::int32_t i1 = i + l1;
            const double t1 = u1 * re[i1] - u2 * im[i1];
            const double t2 = u1 * im[i1] + u2 * re[i1];
            re[i1] = re[i] - t1;
            im[i1] = im[i] - t2;
            re[i] += t1;
            im[i] += t2;
        };
        if (l2 < groupByGroupFrom) {
            double u1 = 1.0, u2 = 0.0;
            for (std::int32_t j = 0; j < l1; ++j) {
                for (std::int32_t i = j; i < n; i += l2)
                    butterfly(i, u1, u2);
                const double z = u1 * c1 - u2 * c2;
                u2 = u1 * c2 + u2 * c1;
                u1 = z;
            }
        } else {
            for (std::int32_t group = 0; group < n; group += l2) {
                double u1 = 1.0, u2 = 0.0;
                for (std::int32_t j = 0; j < l1; ++j) {
                    butterfly(group + j, u1, u2);
                    const double z = u1 * c1 - u2 * c2;
                    u2 = u1 * c2 + u2 * c1;
                    u1 = z;
                }
            }
        }
        c2 = std::sqrt((1.0 - c1) / 2.0);
        if (direction == 1)
            c2 = -c2;
        c1 = std::sqrt((1.0 + c1) / 2.0);
    }

    if (direction == 1 && n > 0) {
        const double scale = static_cast<double>(n);
        for (std::int32_t k = 0; k < n; ++k) {
            re[k] /= scale;
            im[k] /= scale;
        }
    }
}

std::uint32_t FloorPowerOfTwo(std::uint32_t n)
{
    return std::bit_floor(n);
}

RECT GetNearestMonitorWorkArea(HWND window)
{
    if (window && IsWindow(window)) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info))
            return info.rcWork;
    }
    CRect desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    return desktop;
}
