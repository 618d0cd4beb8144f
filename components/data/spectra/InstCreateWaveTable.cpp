#include "components/data/spectra/InstCreateWaveTable.h"

#include "components/data/floats/FloatPulls.h"
#include "components/media/UtilityRoutines.h"
#include "model/ComponentFactory.h"
#include "model/ModelEngine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// Table k holds the wave's harmonics up to its limit h_k (and the mean when
// it is kept): the inverse transform of the wave's spectrum X cut at h_k,
// whose sample n is X_0 + the sum over j = 1 .. h_k of 2 (Re X_j cos(2 pi
// j n / N) - Im X_j sin(2 pi j n / N)), the Nyquist bin N / 2 counted once.
// A table whose limit lies a few harmonics above the one before is that
// table with the harmonics in between added, N steps each: so the N / 2
// tables of a wave without a list take N / 2 x N steps, not N / 2 inverse
// transforms. Any other table is an inverse transform of its own.
class CTableBuilder {
public:
    CTableBuilder(const std::vector<double>& re, const std::vector<double>& im, int n, bool keepDc)
        : m_re(re), m_im(im), m_n(static_cast<std::size_t>(n)), m_first(keepDc ? 0 : 1), m_sum(m_n), m_cosine(m_n),
          m_sine(m_n)
    {
        for (std::size_t m = 0; m < m_n; ++m) {
            const double angle = 2.0 * std::numbers::pi * static_cast<double>(m) / static_cast<double>(m_n);
            m_cosine[m] = std::cos(angle);
            m_sine[m] = std::sin(angle);
        }
        // Adding harmonics one by one stays cheaper than a transform of
        // about 5 N log2(N) steps up to this many.
        m_addLimit = 2 * std::bit_width(m_n);
        Transform(0);
    }

    // The table with the harmonics up to h.
    const std::vector<double>& Table(int h)
    {
        if (h < m_reached || h - m_reached > m_addLimit) {
            Transform(h);
            return m_sum;
        }
        const int nyquist = static_cast<int>(m_n / 2);
        for (int j = m_reached + 1; j <= h; ++j) {
            const double twice = j == nyquist ? 1.0 : 2.0;
            const double a = twice * m_re[static_cast<std::size_t>(j)], b = twice * m_im[static_cast<std::size_t>(j)];
            std::size_t m = 0;
            for (std::size_t i = 0; i < m_n; ++i) {
                m_sum[i] += a * m_cosine[m] - b * m_sine[m];
                m = (m + static_cast<std::size_t>(j)) & (m_n - 1);
            }
        }
        m_reached = h;
        return m_sum;
    }

private:
    void Transform(int h)
    {
        std::vector<double> im(m_n, 0.0);
        std::fill(m_sum.begin(), m_sum.end(), 0.0);
        const auto upper = static_cast<std::size_t>(h);
        for (std::size_t j = static_cast<std::size_t>(m_first); j <= upper; ++j) {
            m_sum[j] = m_re[j];
            im[j] = m_im[j];
        }
        if (h > 0) {
            for (std::size_t j = m_n - upper; j < m_n; ++j) {
                m_sum[j] = m_re[j];
                im[j] = m_im[j];
            }
        }
        ComputeFFT(-1, static_cast<std::int32_t>(m_n), m_sum.data(), im.data());
        m_reached = h;
    }

    const std::vector<double>& m_re;
    const std::vector<double>& m_im;
    std::size_t m_n;
    int m_first;
    int m_addLimit = 0;
    int m_reached = 0;
    std::vector<double> m_sum; // the table with the harmonics 1 .. m_reached
    std::vector<double> m_cosine, m_sine;
};

} // namespace

CInstCreateWaveTable::CInstCreateWaveTable(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

void CInstCreateWaveTable::Initialise()
{
    Build(NewTriggerId());
}

CMemBlock* CInstCreateWaveTable::R2L_GetMem(int, short)
{
    return m_block.Get();
}

void CInstCreateWaveTable::L2R_TriggerId(int id, short index)
{
    if (index == 3)
        Build(id);
}

void CInstCreateWaveTable::Build(int id)
{
    const FloatArray* wave = PullFloatArray(*this, 0, id);
    const IntArray* limits = PullIntArray(*this, 2, id);
    const bool listed = limits && !limits->empty();
    const std::size_t a = wave ? wave->size() : 0;

    OwnedMemBlock next;
    bool reused = false;
    if (a >= 2) {
        const int N =
            static_cast<int>(FloorPowerOfTwo(static_cast<std::uint32_t>(std::min<std::size_t>(a, kMaxLength))));
        const std::int64_t tableBytes = std::int64_t{4} * N;
        // The size in 64 bits: a long list must not wrap it.
        const std::int64_t T =
            std::min<std::int64_t>(listed ? static_cast<std::int64_t>(limits->size()) : N / 2, kMaxBytes / tableBytes);
        const int size = static_cast<int>(T * tableBytes);

        const bool keepDc = PullBoolean(*this, 1, id);
        std::vector<double> re(wave->begin(), wave->begin() + N), im(static_cast<std::size_t>(N), 0.0);
        ComputeFFT(1, N, re.data(), im.data());

        std::vector<float> tables(static_cast<std::size_t>(T) * static_cast<std::size_t>(N));
        CTableBuilder builder(re, im, N, keepDc);
        for (std::int64_t k = 0; k < T; ++k) {
            const int h = listed ? std::clamp((*limits)[static_cast<std::size_t>(k)], 0, N / 2) : static_cast<int>(k);
            const std::vector<double>& table = builder.Table(h);
            std::copy(table.begin(), table.end(), tables.begin() + k * N);
        }

        // A block of exactly this size is overwritten in place (its readers
        // keep their block), under the engine's lock so that the audio side
        // never reads a half-written table; any other size gets a new block.
        if (m_block.Get() && m_block.Get()->GetSize() == size) {
            CAudioLock lock(GetEngine());
            std::memcpy(m_block.Get()->GetData(), tables.data(), tables.size() * sizeof(float));
            reused = true;
        } else {
            next = OwnedMemBlock::Allocate(size, 1);
            if (next.block)
                std::memcpy(next.block->GetData(), tables.data(), tables.size() * sizeof(float));
        }
    }

    // The new block is in place and announced before the old one goes.
    OwnedMemBlock previous;
    if (!reused)
        previous = std::exchange(m_block, std::move(next));
    Fire(*this, 0, id);
    Fire(*this, 1, id);
}

REGISTER_COMPONENT_CLASS(CInstCreateWaveTable, CreateComponentOf<CInstCreateWaveTable>);
