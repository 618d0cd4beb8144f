/*
 * Copies a block of waves once per level and filters each copy according to its level, either with
 * a chain of low-pass filters or by clearing bins of each wave's spectrum. The levels lie one
 * after another in a single float buffer, and the array on output 0 points at the waves inside it.
 * Build pulls the inputs, fills the buffer and returns the old levels, which its callers keep
 * until output 0 has fired. Although the levels are copies, they are dropped when the source is
 * released or the links are detached.
 */
#include "components/data/memory/InstMemToMipmap.h"

#include "components/data/memory/MemPins.h"
#include "components/media/UtilityRoutines.h"
#include "model/ComponentFactory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr float kSampleRate = 44100.0f;
constexpr int kMaxStages = 5;

} // namespace

CInstMemToMipmap::CInstMemToMipmap(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

CInstMemToMipmap::~CInstMemToMipmap()
{
    if (m_source)
        m_source->RemoveReferrer(this);
}

// The sample rate cancels out, leaving log2(samplesPerWave / 2) times levelsPerOctave, cut to a
// whole number. With 3000 samples and 2 levels per octave, 10.55 octaves give 21 levels. A wave of
// two samples gives 0, and so does a length of 0, whose logarithm is not finite.
int CInstMemToMipmap::LevelCount(int samplesPerWave, float levelsPerOctave)
{
    // In single precision step by step, as the level tables were made.
    const float perSample = kSampleRate / static_cast<float>(samplesPerWave);
    const float highest = 22050.0f / perSample;
    const auto octaves = static_cast<float>(std::log10(static_cast<double>(highest)));
    const auto octave = static_cast<float>(std::log10(2.0));
    const float levels = (octaves / octave) * levelsPerOctave;
    return std::isfinite(levels) && levels > 0.0f ? static_cast<int>(std::trunc(levels)) : 0;
}

// Each stage is two one-pole low-passes in a row, s feeding t, so 5 stages make ten poles. The
// states start at zero for a level and carry on from one wave to the next, since count spans all
// its waves. With 0 stages the samples pass unchanged; with coefficient 0 and at least one stage
// they all become zero.
void CInstMemToMipmap::FilterLevel(float* level, int count, double coefficient, int stages) const
{
    double states[kMaxStages][2] = {};
    for (int i = 0; i < count; ++i) {
        double x = level[i];
        for (int stage = 0; stage < stages; ++stage) {
            double& s = states[stage][0];
            double& t = states[stage][1];
            s += coefficient * (x - s);
            t += coefficient * (s - t);
            x = t;
        }
        level[i] = static_cast<float>(x);
    }
}

// Works in m_real and m_imaginary, which Build must have sized for this length. The fills remove
// what the previous wave left, so places beyond length enter the transform as zeros; only the
// first length real values are written back.
void CInstMemToMipmap::FilterSpectrum(float* wave, int length, int first, int end)
{
    std::fill(m_real.begin(), m_real.end(), 0.0);
    std::fill(m_imaginary.begin(), m_imaginary.end(), 0.0);
    std::copy(wave, wave + length, m_real.begin());
    ComputeFFT(1, static_cast<std::int32_t>(m_real.size()), m_real.data(), m_imaginary.data());
    for (int k = std::max(0, first); k < end && k < static_cast<int>(m_real.size()); ++k)
        m_real[static_cast<std::size_t>(k)] = m_imaginary[static_cast<std::size_t>(k)] = 0.0;
    ComputeFFT(-1, static_cast<std::int32_t>(m_real.size()), m_real.data(), m_imaginary.data());
    for (int i = 0; i < length; ++i)
        wave[i] = static_cast<float>(m_real[static_cast<std::size_t>(i)]);
}

CInstMemToMipmap::Levels CInstMemToMipmap::Build(int id)
{
    Levels previous = std::exchange(m_levels, Levels{});
    m_array.clear();
    if (m_source)
        m_source->RemoveReferrer(this);
    m_source = PullMem(*this, 0, id);
    if (!m_source)
        return previous;
    // Registered whatever is built, so that the remembered source is never
    // touched after its end.
    m_source->AddReferrer(this);
    CConnectorIn* frequencyInput = GetInput(2);
    CConnectorIn* perOctaveInput = GetInput(3);
    const int length = PullInt(*this, 1, id);
    const float frequency = frequencyInput ? frequencyInput->GetFloat(id) : 0.0f;
    const int stages = std::clamp(PullInt(*this, 4, id), 0, kMaxStages);
    const bool spectral = PullBoolean(*this, 5, id);
    const float perOctave = perOctaveInput ? perOctaveInput->GetFloat(id) : 0.0f;
    if (length <= 0 || length > m_source->GetSize() / 4)
        return previous;
    // Only whole waves count: 10000 floats at length 2048 give 4 waves, and the last 1808 floats
    // are left out.
    const int waves = m_source->GetSize() / (length * 4);
    const int levels = LevelCount(length, perOctave);
    if (levels <= 0)
        return previous;
    const std::size_t levelFloats = static_cast<std::size_t>(waves) * static_cast<std::size_t>(length);
    // Sized once for all levels: the blocks made below point into this buffer, so it must not grow
    // while they exist.
    m_levels.buffer.assign(static_cast<std::size_t>(levels) * levelFloats, 0.0f);
    // Rounds up to a power of two for the transform: a length of 600 gives bits 10 and arrays of
    // 1024.
    const int bits = static_cast<int>(std::ceil(std::log10(static_cast<double>(length)) / std::log10(2.0)));
    if (spectral) {
        m_real.assign(std::size_t{1} << bits, 0.0);
        m_imaginary.assign(m_real.size(), 0.0);
    }
    const float step = 1.0f / perOctave;
    for (int j = 0; j < levels; ++j) {
        float* level = m_levels.buffer.data() + static_cast<std::size_t>(j) * levelFloats;
        std::copy(m_source->GetFloats(), m_source->GetFloats() + levelFloats, level);
        const float exponent = static_cast<float>(j) * step;
        if (!spectral) {
            // Level 0 uses the frequency as given, and it halves once per octave: with 2 levels
            // per octave, 1000 becomes 1000, about 707 and 500 for levels 0 to 2.
            const float cutoff = frequency / std::pow(2.0f, exponent);
            const double r = std::exp(static_cast<double>(cutoff) * -6.28318 / 44100.0);
            FilterLevel(level, static_cast<int>(levelFloats), 1.0 - r, stages);
        }
        const float kept = (1.0f - 1.0f / std::pow(2.0f, exponent + 1.0f)) * static_cast<float>(length);
        const int end = static_cast<int>(std::trunc(kept)) - 1;
        const int first = (length - end + 1) / 2;
        for (int w = 0; w < waves; ++w) {
            float* wave = level + static_cast<std::size_t>(w) * static_cast<std::size_t>(length);
            if (spectral)
                FilterSpectrum(wave, length, first, end);
            m_levels.blocks.push_back(std::make_unique<CMemBlock>(wave, length * 4, 0));
            m_array.push_back(m_levels.blocks.back().get());
        }
    }
    return previous;
}

void CInstMemToMipmap::Forget()
{
    m_array.clear();
    m_levels = Levels{};
    m_source = nullptr;
}

void CInstMemToMipmap::L2R_TriggerId(int id, short)
{
    const Levels previous = Build(id);
    Fire(*this, 0, id);
}

void CInstMemToMipmap::Initialise()
{
    const int id = NewTriggerId();
    const Levels previous = Build(id);
    Fire(*this, 0, id);
}

void CInstMemToMipmap::OnInputLinksChanged(short index)
{
    // Losing the last link of input 0 rebuilds and announces at once; other link changes do
    // nothing here.
    CConnectorIn* input = GetInput(index);
    if (index == 0 && input && !input->HasLinks())
        Initialise();
}

void CInstMemToMipmap::OnMemBlockReleased(CMemBlock* block)
{
    if (block == m_source)
        Forget();
}

void CInstMemToMipmap::DetachLinks()
{
    CInst::DetachLinks();
    if (m_source) {
        m_source->RemoveReferrer(this);
        Forget();
    }
}

void CInstMemToMipmap::AttachLinks()
{
    CInst::AttachLinks();
    Initialise();
}

CString CInstMemToMipmap::R2L_GetString(int, short)
{
    CString text;
    // Counts the blocks of all levels together, so 3 levels of 4 waves read as 12.
    text.Format("n waves=%d\r\n", static_cast<int>(m_array.size()));
    text += "index\tsize in bytes\r\n";
    for (std::size_t k = 0; k < m_array.size(); ++k)
        text.AppendFormat("%d\t\t%d\t\r\n", static_cast<int>(k), m_array[k]->GetSize());
    return text;
}

MemArray* CInstMemToMipmap::R2L_GetMemArray(int, short)
{
    return m_array.empty() ? nullptr : &m_array;
}

REGISTER_COMPONENT_CLASS(CInstMemToMipmap, CreateComponentOf<CInstMemToMipmap>);
