// The DSP code translator's code against other ways of writing the same
// filter, in one run: a biquad low-pass on four lanes written in DSP code
// (translated, assembled and called once per sample as a sound process
// calls it, with its registers reused between statements as the DSP code
// component compiles it, and as written; and its code for one sample in a
// loop over the block), the built-in biquad component's template called
// the same way (its coefficients as inputs), the same filter in plain C++
// (four lanes per sample), and Faust's C++ of it (four channels, Faust's
// block loop), each reporting processor cycles per sample of four lanes.
// Then the translator itself: lines of DSP code per second for a
// 2,000-line program.

#include "asm/CAsmCompiler.h"
#include "asm/DataBlockLayout.h"
#include "asm/SoundProcessData.h"
#include "dspcode/CDspTranslator.h"
#include "dspcode/DspRegisterReuse.h"
#include "platform/ExecutableMemory.h"
#include "sound/GeneratedCode.h"
#include "sound/streams/InstStreamBiquad.h"
#include "FixedIterations.h"

#include <benchmark/benchmark.h>
#include <x86intrin.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if QM_HAVE_FAUST
#include <faust/dsp/dsp.h>
#include <faust/gui/UI.h>
#include <faust/gui/meta.h>

#include "FaustBiquad4.h"
#endif

namespace {

constexpr int kBlock = 256;
constexpr float kB0 = 0.00391612666f, kB1 = 0.00783225332f, kB2 = 0.00391612666f, kA1 = -1.81534108f,
                kA2 = 0.831005589f;

// Direct form I, as the plug-in test writes it; the transposed direct form
// II, which keeps two state variables instead of four; and direct form I
// with the feedback term last, so that the next sample waits for one
// multiply and one subtraction only.
const char* const kBiquadCode = "streamin in; streamout out;\n"
                                "float b0 = 0.00391612666, b1 = 0.00783225332, b2 = 0.00391612666,"
                                " a1 = -1.81534108, a2 = 0.831005589;\n"
                                "float x1, x2, y1, y2, y;\n"
                                "y = b0*in + b1*x1 + b2*x2 - a1*y1 - a2*y2;\n"
                                "x2 = x1; x1 = in; y2 = y1; y1 = y; out = y;\n";
const char* const kTransposedBiquadCode = "streamin in; streamout out;\n"
                                          "float b0 = 0.00391612666, b1 = 0.00783225332, b2 = 0.00391612666,"
                                          " a1 = -1.81534108, a2 = 0.831005589;\n"
                                          "float s1, s2;\n"
                                          "out = b0*in + s1;\n"
                                          "s1 = b1*in - a1*out + s2;\n"
                                          "s2 = b2*in - a2*out;\n";
const char* const kShortPathBiquadCode = "streamin in; streamout out;\n"
                                         "float b0 = 0.00391612666, b1 = 0.00783225332, b2 = 0.00391612666,"
                                         " a1 = -1.81534108, a2 = 0.831005589;\n"
                                         "float x1, x2, y1, y2;\n"
                                         "out = b0*in + b1*x1 + b2*x2 - a2*y2 - a1*y1;\n"
                                         "y2 = y1; y1 = out; x2 = x1; x1 = in;\n";

// Four lanes of noise per sample, the same for every filter.
const std::array<float, 4 * kBlock>& Noise()
{
    static const std::array<float, 4 * kBlock> noise = [] {
        std::array<float, 4 * kBlock> values{};
        unsigned state = 12345;
        for (float& v : values) {
            state = state * 1664525u + 1013904223u;
            v = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
        }
        return values;
    }();
    return noise;
}

// Cycles per sample of four lanes over the benchmark's iterations.
void ReportCycles(benchmark::State& state, unsigned long long cycles)
{
    state.counters["cycles/sample"] = static_cast<double>(cycles) / (static_cast<double>(state.iterations()) * kBlock);
    state.SetItemsProcessed(state.iterations() * kBlock);
}

// How the filter's code is run: called once per sample, as the engine's
// routine is, the input's lanes written into the data block before each
// call and the output read after it; or the same code inside a loop over
// the block, as Faust's compute runs its filter.
enum class Calling { PerSample, BlockLoop };

// The block loop around the code of one sample: esi walks the input's
// lanes and edi the output's, ecx counts the samples as a routine's caller
// would (the code keeps ecx), and the code's own instructions are those of
// the per-sample routine, so the outputs are the same bit for bit.
CString BlockLoopText(const CString& text, const char* input, const char* output)
{
    CString loop;
    loop.Format("int blockIn=0;int blockOut=0;"
                "push ebp;mov ebp,edx;push esi;push edi;mov esi,blockIn;mov edi,blockOut;xor ecx,ecx;"
                "block_loop:movups xmm0,[esi];movaps %s,xmm0;",
                input);
    loop += text;
    CString tail;
    tail.Format("movaps xmm0,%s;movaps [edi],xmm0;add esi,16;add edi,16;inc ecx;cmp ecx,%d;jl block_loop;"
                "pop edi;pop esi;pop ebp;ret;",
                output, kBlock);
    return loop + tail;
}

// Assembly of a biquad, run as calling says.
class RoutineBiquad {
public:
    RoutineBiquad(const CString& text, const char* input, const char* output, Calling calling) : m_calling(calling)
    {
        m_code =
            CAsmCompiler::Compile(calling == Calling::BlockLoop ? BlockLoopText(text, input, output)
                                                                : "push ebp; mov ebp, edx;" + text + "pop ebp; ret;",
                                  CAsmCode::kTargetX86);
        DWORD offset = DataBlock::ComponentData;
        for (int i = 0; i < m_code->GetVariableCount(); ++i) {
            CVar* variable = m_code->GetVariable(i);
            m_code->BindVariable(variable->GetName(), offset);
            offset += (variable->GetByteSize() + 15) / 16 * 16;
        }
        m_data.Allocate(static_cast<int>(offset));
        for (int i = 0; i < m_code->GetVariableCount(); ++i)
            m_code->GetVariable(i)->InitData(1, m_data);
        const int buffer = CAsmCode::kBufferOfStage[2];
        AllocateExecutableBuffer(m_routine, m_capacity, m_code->GetStageSize(buffer));
        m_code->CopyStageCode(m_routine, buffer);
        m_in = m_data.GetBuffer() + m_code->FindVariable(input)->GetDataOffset();
        m_out = m_data.GetBuffer() + m_code->FindVariable(output)->GetDataOffset();
        if (calling == Calling::BlockLoop) {
            m_blockIn = m_data.GetBuffer() + m_code->FindVariable("blockIn")->GetDataOffset();
            m_blockOut = m_data.GetBuffer() + m_code->FindVariable("blockOut")->GetDataOffset();
        }
    }
    ~RoutineBiquad() { FreeExecutableBuffer(m_routine, m_capacity); }
    bool Ready() const { return m_routine && !m_code->IsCompileFailed(); }
    // Four lanes of value in the variable.
    void SetLanes(const char* name, float value)
    {
        const float lanes[4] = {value, value, value, value};
        std::memcpy(m_data.GetBuffer() + m_code->FindVariable(name)->GetDataOffset(), lanes, sizeof lanes);
    }

    // The sum of lane 0 of the block's output. Called per sample, the sum is
    // taken as the samples come, as before the block loop existed; the block
    // loop leaves every sample's four lanes in Lanes().
    float Process(const float* input)
    {
        const auto routine = reinterpret_cast<GeneratedRoutine>(m_routine);
        float sum = 0;
        if (m_calling == Calling::BlockLoop) {
            const DWORD pointers[2] = {static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(input)),
                                       static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(m_lanes.data()))};
            std::memcpy(m_blockIn, &pointers[0], sizeof pointers[0]);
            std::memcpy(m_blockOut, &pointers[1], sizeof pointers[1]);
            routine(0, m_data.GetBuffer());
            for (int i = 0; i < kBlock; ++i)
                sum += m_lanes[4 * static_cast<size_t>(i)];
            return sum;
        }
        for (int i = 0; i < kBlock; ++i) {
            std::memcpy(m_in, input + 4 * i, 16);
            routine(i, m_data.GetBuffer());
            float lane0 = 0;
            std::memcpy(&lane0, m_out, sizeof lane0);
            sum += lane0;
        }
        return sum;
    }
    // One block, every sample's four lanes kept in Lanes() however it is run.
    void ProcessKeepingLanes(const float* input)
    {
        if (m_calling == Calling::BlockLoop) {
            Process(input);
            return;
        }
        const auto routine = reinterpret_cast<GeneratedRoutine>(m_routine);
        for (int i = 0; i < kBlock; ++i) {
            std::memcpy(m_in, input + 4 * i, 16);
            routine(i, m_data.GetBuffer());
            std::memcpy(&m_lanes[4 * static_cast<size_t>(i)], m_out, 16);
        }
    }
    const std::array<float, 4 * kBlock>& Lanes() const { return m_lanes; }

private:
    Calling m_calling;
    alignas(16) std::array<float, 4 * kBlock> m_lanes{};
    std::unique_ptr<CAsmCode> m_code;
    CSoundProcessData m_data;
    BYTE* m_routine = nullptr;
    DWORD m_capacity = 0;
    BYTE* m_in = nullptr;
    BYTE* m_out = nullptr;
    BYTE* m_blockIn = nullptr;
    BYTE* m_blockOut = nullptr;
};

using BiquadMaker = std::function<std::unique_ptr<RoutineBiquad>(Calling)>;

// Times the filter run as calling says. A block loop must give the outputs
// of the per-sample calls bit for bit: both are run over two blocks first
// and compared.
void Measure(benchmark::State& state, const BiquadMaker& make, Calling calling)
{
    const std::unique_ptr<RoutineBiquad> biquad = make(calling);
    if (!biquad->Ready()) {
        state.SkipWithError("the code does not assemble");
        return;
    }
    const auto& noise = Noise();
    if (calling == Calling::BlockLoop) {
        const std::unique_ptr<RoutineBiquad> called = make(Calling::PerSample);
        const std::unique_ptr<RoutineBiquad> looped = make(Calling::BlockLoop);
        for (int block = 0; block < 2; ++block) {
            called->ProcessKeepingLanes(noise.data());
            looped->ProcessKeepingLanes(noise.data());
            if (std::memcmp(called->Lanes().data(), looped->Lanes().data(), sizeof(float) * 4 * kBlock) != 0) {
                state.SkipWithError("the block loop's output differs from the per-sample calls'");
                return;
            }
        }
    }
    const unsigned long long start = __rdtsc();
    for (auto _ : state)
        benchmark::DoNotOptimize(biquad->Process(noise.data()));
    ReportCycles(state, __rdtsc() - start);
}

// The translation as the DSP code component compiles it (its registers
// reused between statements), or as written.
enum class Reuse { Registers, None };

void MeasureDspCode(benchmark::State& state, const char* source, Calling calling, Reuse reuse = Reuse::Registers)
{
    const CString translation = CDspTranslator::Translate(source);
    const CString text = reuse == Reuse::Registers ? ReuseHeldRegisters(translation) : translation;
    Measure(
        state, [&](Calling how) { return std::make_unique<RoutineBiquad>(text, "in", "out", how); }, calling);
}

void BM_DspCodeBiquad(benchmark::State& state, const char* source)
{
    MeasureDspCode(state, source, Calling::PerSample);
}

// The translation compiled as written: every statement's registers free
// at its end, so each value a later statement reads comes from memory.
void BM_DspCodeBiquadAsWritten(benchmark::State& state, const char* source)
{
    MeasureDspCode(state, source, Calling::PerSample, Reuse::None);
}

void BM_DspCodeBiquadInBlockLoop(benchmark::State& state, const char* source)
{
    MeasureDspCode(state, source, Calling::BlockLoop);
}

// The biquad component's code: direct form II with the coefficients as
// inputs, the state flushed below 1e-18.
void BM_BuiltinBiquad(benchmark::State& state)
{
    const CString text = CInstStreamBiquad::BuildTemplateText();
    Measure(
        state,
        [&](Calling how) {
            auto biquad = std::make_unique<RoutineBiquad>(text, "in0", "out0", how);
            if (biquad->Ready()) {
                biquad->SetLanes("in1", kB0);
                biquad->SetLanes("in2", kB1);
                biquad->SetLanes("in3", kB2);
                biquad->SetLanes("in4", kA1);
                biquad->SetLanes("in5", kA2);
            }
            return biquad;
        },
        Calling::PerSample);
}
BENCHMARK(BM_BuiltinBiquad)->Apply(bench::FixedIterations);

// The same direct form in C++, four lanes per sample.
struct CppBiquad {
    alignas(16) float x1[4] = {}, x2[4] = {}, y1[4] = {}, y2[4] = {}, out[4] = {};

    float Process(const float* input)
    {
        float sum = 0;
        for (int i = 0; i < kBlock; ++i) {
            const float* in = input + 4 * i;
            for (int lane = 0; lane < 4; ++lane) {
                const float y = kB0 * in[lane] + kB1 * x1[lane] + kB2 * x2[lane] - kA1 * y1[lane] - kA2 * y2[lane];
                x2[lane] = x1[lane];
                x1[lane] = in[lane];
                y2[lane] = y1[lane];
                y1[lane] = y;
                out[lane] = y;
            }
            sum += out[0];
        }
        return sum;
    }
};

void BM_CppBiquad(benchmark::State& state)
{
    CppBiquad biquad;
    const auto& noise = Noise();
    const unsigned long long start = __rdtsc();
    for (auto _ : state)
        benchmark::DoNotOptimize(biquad.Process(noise.data()));
    ReportCycles(state, __rdtsc() - start);
}

#if QM_HAVE_FAUST
void BM_FaustBiquad(benchmark::State& state)
{
    FaustBiquad4 biquad;
    biquad.init(48000);
    // Faust takes one buffer per channel.
    std::vector<std::vector<float>> inputs(4, std::vector<float>(kBlock)), outputs(4, std::vector<float>(kBlock));
    const auto& noise = Noise();
    for (int lane = 0; lane < 4; ++lane)
        for (int i = 0; i < kBlock; ++i)
            inputs[lane][i] = noise[4 * i + lane];
    float* in[4] = {inputs[0].data(), inputs[1].data(), inputs[2].data(), inputs[3].data()};
    float* out[4] = {outputs[0].data(), outputs[1].data(), outputs[2].data(), outputs[3].data()};
    const unsigned long long start = __rdtsc();
    for (auto _ : state) {
        biquad.compute(kBlock, in, out);
        benchmark::DoNotOptimize(out[0][kBlock - 1]);
    }
    ReportCycles(state, __rdtsc() - start);
}
BENCHMARK(BM_FaustBiquad)->Apply(bench::FixedIterations);
#endif

BENCHMARK_CAPTURE(BM_DspCodeBiquad, DirectForm1, kBiquadCode)->Apply(bench::FixedIterations);
BENCHMARK_CAPTURE(BM_DspCodeBiquad, TransposedDirectForm2, kTransposedBiquadCode)->Apply(bench::FixedIterations);
BENCHMARK_CAPTURE(BM_DspCodeBiquad, ShortPath, kShortPathBiquadCode)->Apply(bench::FixedIterations);
// What the harness itself costs per sample: the call, the input's lanes
// written and the output read, with code that does nothing.
BENCHMARK_CAPTURE(BM_DspCodeBiquad, NoCode, "streamin in; streamout out;")->Apply(bench::FixedIterations);
BENCHMARK_CAPTURE(BM_DspCodeBiquadAsWritten, DirectForm1, kBiquadCode)->Apply(bench::FixedIterations);
BENCHMARK_CAPTURE(BM_DspCodeBiquadAsWritten, ShortPath, kShortPathBiquadCode)->Apply(bench::FixedIterations);
// The same code for one sample in a loop over the block, as Faust's filter
// runs: the difference to the calls above is the call and the copies
// around it.
BENCHMARK_CAPTURE(BM_DspCodeBiquadInBlockLoop, DirectForm1, kBiquadCode)->Apply(bench::FixedIterations);
BENCHMARK_CAPTURE(BM_DspCodeBiquadInBlockLoop, NoCode, "streamin in; streamout out;")->Apply(bench::FixedIterations);
BENCHMARK(BM_CppBiquad)->Apply(bench::FixedIterations);

// A program of 2,000 lines: declarations, then statements of every kind.
std::string TwoThousandLines()
{
    std::string text = "streamin a; streamout y; float b, c[8], s; int i, j;\n";
    const char* statements[] = {
        "s = a * 2 + b / 3 - c[1];",     "b = s > 0 ? s : -s;",   "c[i] = sin1(a * 0.25);",   "i = i * j + floor(s);",
        "y = max(abs(s), sqrt(b)) ^ 2;", "hop(4) { s = s + 1; }", "y{0,2} = ln(abs(b) + 1);", "loop(2) { j = j + 1; }",
    };
    for (int line = 1; line < 2000; ++line)
        text += std::string(statements[line % 8]) + "\n";
    return text;
}

void BM_TranslateTwoThousandLines(benchmark::State& state)
{
    const CString source(TwoThousandLines());
    for (auto _ : state)
        benchmark::DoNotOptimize(CDspTranslator::Translate(source));
    state.counters["lines/s"] = benchmark::Counter(2000, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TranslateTwoThousandLines)->Unit(benchmark::kMillisecond);

} // namespace
