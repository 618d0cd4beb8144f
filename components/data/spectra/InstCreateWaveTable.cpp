#include "components/data/spectra/InstCreateWaveTable.h"

#include "components/data/floats/FloatPulls.h"
#include "components/media/UtilityRoutines.h"
#include "model/ComponentFactory.h"
#include "model/ModelEngine.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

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
        std::vector<double> tableRe(static_cast<std::size_t>(N)), tableIm(static_cast<std::size_t>(N));
        const int first = keepDc ? 0 : 1;
        for (std::int64_t k = 0; k < T; ++k) {
            const int h = listed ? std::clamp((*limits)[static_cast<std::size_t>(k)], 0, N / 2) : static_cast<int>(k);
            std::fill(tableRe.begin(), tableRe.end(), 0.0);
            std::fill(tableIm.begin(), tableIm.end(), 0.0);
            for (int j = first; j <= h; ++j) {
                tableRe[j] = re[j];
                tableIm[j] = im[j];
            }
            if (h > 0) {
                for (int j = N - h; j < N; ++j) {
                    tableRe[j] = re[j];
                    tableIm[j] = im[j];
                }
            }
            ComputeFFT(-1, N, tableRe.data(), tableIm.data());
            std::copy(tableRe.begin(), tableRe.end(), tables.begin() + k * N);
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
