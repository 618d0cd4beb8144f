// The in-place transform against numpy's and the power-of-two floor.

#include "../../support/GuiLoopScope.h"
#include "../../support/PythonScript.h"
#include "components/media/UtilityRoutines.h"
#include "platform/Monitors.h"
#include "platform/Window.h"
#include "platform/Wnd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using qmtest::RunPython;

TEST(ComputeFFT, ImpulseAndConstantGiveFlatAndSingleBinSpectra)
{
    // The forward transform divides by n, so an impulse of 1 gives 1/8 = 0.125 in every bin, and
    // eight ones sum to 8 / 8 = 1 in bin 0.
    std::vector<double> re(8, 0.0), im(8, 0.0);
    re[0] = 1.0;
    ComputeFFT(1, 8, re.data(), im.data());
    for (int k = 0; k < 8; ++k) {
        EXPECT_DOUBLE_EQ(re[k], 0.125) << k;
        EXPECT_NEAR(im[k], 0.0, 1e-15) << k;
    }
    // The inverse runs on the spectrum left in the same arrays and doesn't scale, so the pair
    // together restores the impulse.
    ComputeFFT(-1, 8, re.data(), im.data());
    for (int k = 0; k < 8; ++k) {
        EXPECT_NEAR(re[k], k == 0 ? 1.0 : 0.0, 1e-15) << k;
        EXPECT_NEAR(im[k], 0.0, 1e-15) << k;
    }

    std::vector<double> ones(8, 1.0), zeros(8, 0.0);
    ComputeFFT(1, 8, ones.data(), zeros.data());
    for (int k = 0; k < 8; ++k) {
        EXPECT_NEAR(ones[k], k == 0 ? 1.0 : 0.0, 1e-15) << k;
        EXPECT_NEAR(zeros[k], 0.0, 1e-15) << k;
    }

    // At length 1 there is nothing to combine and the scale is 1/1, so both directions must leave
    // the values exactly as they were.
    double one = 3.5, other = -2.0;
    for (short direction : {1, -1}) {
        ComputeFFT(direction, 1, &one, &other);
        EXPECT_EQ(one, 3.5);
        EXPECT_EQ(other, -2.0);
    }
    ComputeFFT(1, 0, nullptr, nullptr); // nothing to touch
}

// Random complex input of every power of two up to 4096, both directions,
// against numpy: forward = fft(x) / n, inverse = ifft(x) * n. The half-angle
// recurrence of the twiddles loses a few digits as the stages grow: 1e-10 of
// the largest value bounds it at these lengths.
TEST(ComputeFFT, AgreesWithNumpyInBothDirections)
{
    // A fixed seed makes a failure repeatable.
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> input;
    std::vector<std::vector<double>> ours;
    for (int n = 2; n <= 4096; n *= 2) {
        for (short direction : {1, -1}) {
            std::vector<double> re(n), im(n);
            // Each run is stored flat as n, direction, then n pairs of real and imaginary parts, 2
            // + 2n numbers in all. The script steps through the same layout, so the two must
            // change together.
            input.push_back(n);
            input.push_back(direction);
            for (int k = 0; k < n; ++k) {
                re[k] = value(random);
                im[k] = value(random);
                // The values are saved before the call because the transform overwrites its input.
                input.push_back(re[k]);
                input.push_back(im[k]);
            }
            ComputeFFT(direction, n, re.data(), im.data());
            std::vector<double> result;
            for (int k = 0; k < n; ++k) {
                result.push_back(re[k]);
                result.push_back(im[k]);
            }
            ours.push_back(result);
        }
    }
    // All 24 runs go to one Python process, which prints the results in the same order, real part
    // before imaginary, so one running index can match them.
    const std::vector<double> theirs = RunPython(R"(
import sys, numpy as np
v = np.loadtxt(sys.argv[1]); p = 0
while p < len(v):
    n = int(v[p]); d = int(v[p + 1]); x = v[p + 2:p + 2 + 2 * n]; p += 2 + 2 * n
    z = x[0::2] + 1j * x[1::2]
    y = np.fft.fft(z) / n if d == 1 else np.fft.ifft(z) * n
    for c in y: print(repr(c.real), repr(c.imag))
)",
                                                 input);
    std::size_t at = 0;
    for (const auto& result : ours) {
        // Too short an output stops the test here, before the loop would read past its end.
        ASSERT_LE(at + result.size(), theirs.size());
        double largest = 0.0, worst = 0.0;
        for (std::size_t k = 0; k < result.size(); ++k) {
            largest = std::max(largest, std::fabs(theirs[at + k]));
            worst = std::max(worst, std::fabs(result[k] - theirs[at + k]));
        }
        // The error is measured against the largest value of the run, not bin by bin, because bins
        // near zero have no useful relative error. A result holds two numbers per bin, hence the
        // half.
        EXPECT_LE(worst, 1e-10 * largest) << "length " << result.size() / 2;
        at += result.size();
    }
    // Output left over would mean that the two sides disagree about the layout.
    EXPECT_EQ(at, theirs.size());
}

TEST(ComputeFFT, ForwardThenInverseGivesTheInputBack)
{
    std::mt19937 random(99);
    std::uniform_real_distribution<double> value(-100.0, 100.0);
    const int n = 65536;
    std::vector<double> re(n), im(n);
    for (int k = 0; k < n; ++k) {
        re[k] = value(random);
        im[k] = value(random);
    }
    // Both arrays are copied first, since the two calls below work in place.
    const std::vector<double> re0 = re, im0 = im;
    ComputeFFT(1, n, re.data(), im.data());
    ComputeFFT(-1, n, re.data(), im.data());
    for (int k = 0; k < n; ++k) {
        // An assertion rather than an expectation, so a broken transform reports one value and not
        // 65,536.
        ASSERT_NEAR(re[k], re0[k], 1e-6) << k; // 1e-8 of the values' range
        ASSERT_NEAR(im[k], im0[k], 1e-6) << k;
    }
}

TEST(FloorPowerOfTwo, KeepsSmallValuesAndFloorsTheRest)
{
    // 0 has no power of two below it and stays 0. Exact powers stay as they are, and others drop
    // to their highest set bit: 1000 gives 512, and 0x7FFFFFFF gives 2^30.
    const struct {
        std::uint32_t n, expected;
    } cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 2}, {8, 8}, {15, 8}, {1000, 512}, {40000, 32768}, {0x7FFFFFFF, 0x40000000}};
    for (const auto& c : cases)
        EXPECT_EQ(FloorPowerOfTwo(c.n), c.expected) << c.n;
}

class CPlainWnd : public CWnd {
public:
    // The window is destroyed while the derived object still exists, so each pass of a test loop
    // ends without a window left over.
    ~CPlainWnd() override { DestroyWindow(); }
};

// Two monitors side by side, the second's task bar along its top; put back
// the single desktop-sized monitor afterwards.
struct ScopedTwoMonitors {
    ScopedTwoMonitors()
    {
        qm::SetMonitors({{CRect(0, 0, 1920, 1080), CRect(0, 0, 1920, 1040)},
                         {CRect(1920, 0, 3200, 1024), CRect(1920, 30, 3200, 1024)}});
    }
    // The monitors are shared by the whole process. Restoring them in the destructor also covers a
    // test that leaves early on a failed assertion.
    ~ScopedTwoMonitors() { qm::SetMonitors({}); }
};

TEST(GetNearestMonitorWorkArea, IsTheWorkAreaOfTheMonitorNearestTheWindow)
{
    CGuiLoopScope loop;
    CRect desktop;
    // The desktop's rectangle is taken before the second monitor is set up, since later checks
    // compare with the single-monitor desktop.
    GetWindowRect(GetDesktopWindow(), &desktop);
    {
        ScopedTwoMonitors monitors;
        // The windows are 300 wide and the border is at x = 1920. At 1800 a window has 120 on the
        // first monitor and 180 on the second; at 1700 it has 220 and 80. At 5000 it lies beyond
        // 3200, and the second monitor is closer.
        const struct {
            int x, y;
            CRect expected;
        } cases[] = {
            {100, 100, CRect(0, 0, 1920, 1040)},      // on the first
            {2000, 100, CRect(1920, 30, 3200, 1024)}, // on the second
            {1800, 100, CRect(1920, 30, 3200, 1024)}, // mostly on the second
            {1700, 100, CRect(0, 0, 1920, 1040)},     // mostly on the first
            {5000, 100, CRect(1920, 30, 3200, 1024)}, // on none: the nearest
        };
        for (const auto& c : cases) {
            CPlainWnd window;
            ASSERT_TRUE(window.CreateEx(0, nullptr, "w", WS_CHILD, c.x, c.y, 300, 200, nullptr, 0));
            EXPECT_EQ(CRect(GetNearestMonitorWorkArea(window.m_hWnd)), c.expected) << c.x;
        }
        EXPECT_EQ(CRect(GetNearestMonitorWorkArea(nullptr)), desktop) << "no window: the desktop";
    }
    // The scope above has ended, so the single monitor is back, and its work area is the whole
    // desktop with no task bar taken off.
    CPlainWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "w", WS_CHILD, 10, 10, 30, 20, nullptr, 0));
    EXPECT_EQ(CRect(GetNearestMonitorWorkArea(window.m_hWnd)), desktop) << "one monitor, the desktop";
}

} // namespace
