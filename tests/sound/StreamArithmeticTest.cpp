// The stream operators' templates run on a data block: each row gives the
// input lanes and the lanes out0 must hold afterwards, bit for bit (NaN
// rows check NaN and its sign).

#include "StreamTestFixture.h"

#include "model/ComponentFactory.h"
#include "sound/streams/InstStreamMath.h"
#include "sound/streams/InstStreamPitchToFreq.h"

#include <cmath>
#include <limits>

namespace qmtest {
namespace {

// Runs stream operators made by the component factory on a data block and compares the lanes they
// leave there. The operator tests hand Run a type id and raw input bytes: Lanes packs those bytes,
// As unpacks the answer and ExpectLanes compares it with the expected row. The pitch and table
// tests measure against the standard math functions where an exact match is not required. Each Run
// adds components to the fixture's root module but replaces its process and linked code, so a
// pointer into an earlier block does not survive the next Run.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kNaND = std::numeric_limits<double>::quiet_NaN();

// A stream output without code whose lanes the test writes into the block.
class CRawSource : public CInstStreamBase {
public:
    CRawSource(CInstCustom* parent, int type) : CInstStreamBase(964, nullptr, parent, 0, 0)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(type);
    }
};

// Copies the bits instead of converting the number, so 0xFFFFFFFF becomes the all-ones mask of a
// true comparison. As a float, that mask is a NaN with its sign set.
float Bits(DWORD bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

class StreamArithmeticTest : public StreamTest {
protected:
    // Makes typeId through the factory, feeds input i the bytes inputs[i],
    // runs it once and answers the bytes of output `output`.
    std::vector<BYTE> Run(short typeId, const std::vector<std::vector<BYTE>>& inputs, int output = 0)
    {
        // The root module owns the component from here on; op and made only borrow it.
        CInst* op = root->GetContents().AddComponent(CreateComponentById(typeId, &synth, root.get(), 0, 0));
        EXPECT_NE(op, nullptr);
        // EXPECT_NE does not leave the function, so the null case returns here, and the empty
        // answer then fails the size check in ExpectLanes.
        if (!op)
            return {};
        made = static_cast<CInstStreamBase*>(op);
        std::vector<CRawSource*> sources;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            // The source takes the type of the pin it feeds, so its slot in the block fits that
            // pin: 16 bytes for four floats, 32 for four doubles. The copy below goes by the size
            // of the given bytes, so inputs[i] must hold lanes of the same type.
            sources.push_back(Add<CRawSource>(op->GetInput(static_cast<int>(i))->GetType()));
            Connect(sources.back(), 0, op, static_cast<int>(i));
        }
        // One id serves all passes of this run and differs from the ids of earlier runs; the first
        // is 101.
        const int id = ++generation;
        // The order matters: allocation moves offset past the lanes of the component and its
        // sources, the final offset sizes the process, and only then is there a block to
        // initialise. The inputs go in last, so that initialisation cannot overwrite them.
        int offset = DataBlock::ComponentData;
        op->R2L_AllocateOffsets(id, offset, 0);
        process = std::make_unique<CMonoSoundProcess>(&synth, offset);
        op->R2L_InitData(id, process.get(), 0);
        BYTE* block = process->GetData().GetBuffer();
        for (std::size_t i = 0; i < inputs.size(); ++i)
            std::memcpy(block + sources[i]->GetOutOffsets()[0], inputs[i].data(), inputs[i].size());
        Link(op, id, 1);
        EXPECT_TRUE(RunGeneratedCodeGuarded(code, capacity, 0, block));
        const int at = made->GetOutOffsets()[static_cast<std::size_t>(output)];
        const int bytes = CInstStreamBase::GetStreamLaneBytes(op->GetOutput(output)->GetType());
        return std::vector<BYTE>(block + at, block + at + bytes);
    }

    template <class T>
    static std::vector<BYTE> Lanes(std::initializer_list<T> values)
    {
        std::vector<BYTE> bytes(values.size() * sizeof(T));
        std::memcpy(bytes.data(), values.begin(), bytes.size());
        return bytes;
    }
    // The caller picks T to suit the output type. Reading a double output as float would give 32 /
    // 4 = 8 lanes instead of four and fail the size check.
    template <class T>
    static std::vector<T> As(const std::vector<BYTE>& bytes)
    {
        std::vector<T> values(bytes.size() / sizeof(T));
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
        return values;
    }
    // The memcmp tells 0.0 from -0.0, which == would not. NaN lanes compare only by NaN and sign,
    // and the comparison mask 0xFFFFFFFF takes that branch too. A size mismatch leaves this helper
    // only, not the calling test.
    template <class T>
    static void ExpectLanes(const std::vector<T>& actual, const std::vector<T>& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t l = 0; l < expected.size(); ++l) {
            if (std::isnan(expected[l])) {
                EXPECT_TRUE(std::isnan(actual[l])) << "lane " << l;
                EXPECT_EQ(std::signbit(actual[l]), std::signbit(expected[l])) << "lane " << l;
            } else {
                EXPECT_EQ(std::memcmp(&actual[l], &expected[l], sizeof(T)), 0)
                    << "lane " << l << ": " << actual[l] << " expected " << expected[l];
            }
        }
    }

    CInstStreamBase* made = nullptr;
    int generation = 100;
};

// An empty vector means the operator has no such input. The loop skips empty vectors and numbers
// the pins by what remains, so a row that fills in2 must fill in1 as well.
struct FloatRow {
    short typeId;
    std::vector<float> in0, in1, in2;
    std::vector<float> out;
};

// Rows 86 and 85 fix the NaN rule of minimum and maximum: if either operand is NaN, the second one
// comes out, so (NaN, 3) gives 3 and (5, NaN) gives NaN. Row 1135 keeps 0.0 positive, as 0 - 0
// does; flipping the sign bit would give -0.0 and fail.
TEST_F(StreamArithmeticTest, FloatOperatorsLaneByLane)
{
    // In the comparison rows a NaN operand makes 1123, 322 and 319 false but 320 and 321 true,
    // because the latter two behave as "not less or equal" and "not less".
    const float t = Bits(0xFFFFFFFFu);
    // Row 1121 rounds halves to even (2.5 to 2, 3.5 to 4) and 1122 cuts towards zero. Both answer
    // -2147483648 for what a 32-bit integer cannot hold, and -0.2 loses its sign on the way. Row
    // 1139 takes in1 where in2 differs from zero, so NaN selects in1 and -0.0 selects in0.
    const FloatRow rows[] = {
        {15, {1, 2, 3, 4}, {0.5f, -2, 10, 0.25f}, {}, {1.5f, 0, 13, 4.25f}},
        {298, {1, 2, 3, 4}, {1, 1, 1, 1}, {}, {2, 3, 4, 5}},
        {295, {1, 2, 3, 4}, {4, 3, 2, 1}, {}, {-3, -1, 1, 3}},
        {20, {1.5f, -2, 0, 4}, {2, 2, 7, 0.5f}, {}, {3, -4, 0, 2}},
        {294, {1, -1, 0, 6}, {0, 0, 0, 3}, {}, {kInf, -kInf, -kNaN, 2}}, // 0/0: the default NaN
        {86, {1, kNaN, 5, -1}, {2, 3, kNaN, -2}, {}, {1, 3, kNaN, -2}},
        {85, {1, kNaN, 5, -1}, {2, 3, kNaN, -2}, {}, {2, 3, kNaN, -1}},
        {1133, {-1.5f, 2, -0.0f, -kNaN}, {}, {}, {1.5f, 2, 0.0f, kNaN}},
        {1135, {0.0f, 1, -2, 3}, {}, {}, {0.0f, -1, 2, -3}},
        {1137, {4, 2.25f, -1, 0}, {}, {}, {2, 1.5f, -kNaN, 0}},
        {1123, {1, 2, kNaN, 0}, {1, 3, kNaN, -0.0f}, {}, {t, 0, 0, t}},
        {322, {1, 3, kNaN, 2}, {2, 3, 1, 2}, {}, {t, 0, 0, 0}},
        {319, {1, 3, kNaN, 2}, {2, 3, 1, 2}, {}, {t, t, 0, t}},
        {320, {1, 4, kNaN, 2}, {2, 3, 1, 2}, {}, {0, t, t, 0}},
        {321, {1, 4, kNaN, 2}, {2, 3, 1, 2}, {}, {0, t, t, t}},
        {1121, {2.5f, 3.5f, -1.5f, 3e9f}, {}, {}, {2, 4, -2, -2147483648.0f}},
        {1122, {2.7f, -1.5f, kNaN, -0.2f}, {}, {}, {2, -1, -2147483648.0f, 0.0f}},
        {1139, {1, 2, 3, 4}, {10, 20, 30, 40}, {1.0f, 0.0f, kNaN, -0.0f}, {10, 2, 30, 4}},
        {1139, {1, 2, 3, 4}, {10, 20, 30, 40}, {t, 0, t, 0}, {10, 2, 30, 4}},
    };
    for (const FloatRow& row : rows) {
        SCOPED_TRACE(row.typeId);
        std::vector<std::vector<BYTE>> inputs;
        for (const auto* in : {&row.in0, &row.in1, &row.in2})
            if (!in->empty())
                inputs.push_back(Lanes<float>({(*in)[0], (*in)[1], (*in)[2], (*in)[3]}));
        ExpectLanes(As<float>(Run(row.typeId, inputs)), row.out);
    }
}

TEST_F(StreamArithmeticTest, ReciprocalIsTheApproximateOne)
{
    const std::vector<float> out = As<float>(Run(38, {Lanes<float>({2, 4, 0.5f, -8})}));
    const float expected[4] = {0.5f, 0.25f, 2, -0.125f};
    // The tolerance is relative, one part in 2048: for the input 2 the result may be off by 0.5 /
    // 2048, about 0.00024.
    for (int l = 0; l < 4; ++l)
        EXPECT_NEAR(out[l], expected[l], std::fabs(expected[l]) / 2048);
}

TEST_F(StreamArithmeticTest, RetiredTypeIdsAreRecordedAsTheCurrentOnes)
{
    const std::pair<short, short> ids[] = {{298, 15}, {78, 20},   {296, 294}, {297, 295}, {307, 86},
                                           {308, 85}, {322, 318}, {323, 319}, {324, 320}, {325, 321}};
    for (const auto& [retired, current] : ids) {
        // This component is never added to the root's contents, so it is destroyed at the end of
        // each pass.
        std::unique_ptr<CInst> made = CreateComponentById(retired, &synth, root.get(), 0, 0);
        ASSERT_NE(made, nullptr) << retired;
        EXPECT_EQ(made->GetTypeId(), current) << retired;
    }
}

struct DoubleRow {
    short typeId;
    std::vector<double> in0, in1;
    std::vector<double> out;
};

// Four doubles fill two 16-byte halves, so the special cases are spread over lanes 0-1 and 2-3.
// Unlike the float reciprocal, 1132 must match 1.0 / 3 bit for bit.
TEST_F(StreamArithmeticTest, DoubleOperatorsOnBothHalves)
{
    const DoubleRow rows[] = {
        {522, {1, 2, 3, 4}, {0.5, 0.25, 1e-300, -4}, {1.5, 2.25, 3, 0}},
        {524, {1, 2, 3, 4}, {4, 3, 2, 1}, {-3, -1, 1, 3}},
        {525, {1.5, -2, 0, 4}, {2, 2, 7, 0.5}, {3, -4, 0, 2}},
        {1114, {1, 1, 0, 6}, {3, 0, 0, 3}, {1.0 / 3, std::numeric_limits<double>::infinity(), -kNaND, 2}},
        {1118, {1, kNaND, 5, -1}, {2, 3, kNaND, -2}, {1, 3, kNaND, -2}},
        {1119, {1, kNaND, 5, -1}, {2, 3, kNaND, -2}, {2, 3, kNaND, -1}},
        {1132, {3, 4, -0.5, 7}, {}, {1.0 / 3, 0.25, -2, 1.0 / 7}},
        {1134, {-1.5, 2, -0.0, -kNaND}, {}, {1.5, 2, 0.0, kNaND}},
        {1136, {0.0, 1, -2, 3}, {}, {0.0, -1, 2, -3}},
        {1138, {4, 2.25, 2, 0}, {}, {2, 1.5, std::sqrt(2.0), 0}},
        {523, {2.5, 3.5, -1.5, 1e10}, {}, {2, 4, -2, -2147483648.0}},
        {1120, {2.7, -1.5, kNaND, 1e10}, {}, {2, -1, -2147483648.0, -2147483648.0}},
    };
    for (const DoubleRow& row : rows) {
        SCOPED_TRACE(row.typeId);
        std::vector<std::vector<BYTE>> inputs{Lanes<double>({row.in0[0], row.in0[1], row.in0[2], row.in0[3]})};
        if (!row.in1.empty())
            inputs.push_back(Lanes<double>({row.in1[0], row.in1[1], row.in1[2], row.in1[3]}));
        ExpectLanes(As<double>(Run(row.typeId, inputs)), row.out);
    }
}

TEST_F(StreamArithmeticTest, DoubleComparisonsGiveFloatMasks)
{
    // The inputs are doubles but the result is four floats, one mask per double lane. Lane 2
    // compares NaN with 1, which is true only for 1127 and 1128.
    const float t = Bits(0xFFFFFFFFu);
    struct Row {
        short typeId;
        std::vector<float> out;
    };
    const Row rows[] = {
        {1124, {0, t, 0, 0}}, {1125, {t, 0, 0, 0}}, {1126, {t, t, 0, 0}}, {1127, {0, 0, t, t}}, {1128, {0, t, t, t}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typeId);
        ExpectLanes(As<float>(Run(row.typeId, {Lanes<double>({1, 2, kNaND, 5}), Lanes<double>({2, 2, 1, 4})})),
                    row.out);
    }
}

TEST_F(StreamArithmeticTest, DoubleSelectionPerHalf)
{
    // The selector is a float stream, the form the double comparisons produce. Any value other
    // than zero picks the second input, so 1.0 works like a full mask and -0.0 does not.
    const float t = Bits(0xFFFFFFFFu);
    ExpectLanes(As<double>(Run(1140, {Lanes<double>({1, 2, 3, 4}), Lanes<double>({10, 20, 30, 40}),
                                      Lanes<float>({t, 0.0f, 1.0f, -0.0f})})),
                {10, 2, 30, 4});
}

TEST_F(StreamArithmeticTest, PackingAndPrecision)
{
    // Only lane 0 of each input may reach the result; the nines would show up if another lane were
    // read.
    ExpectLanes(As<float>(Run(205, {Lanes<float>({1, 9, 9, 9}), Lanes<float>({2, 9, 9, 9}), Lanes<float>({3, 9, 9, 9}),
                                    Lanes<float>({4, 9, 9, 9})})),
                {1, 2, 3, 4});
    // Output k must carry input lane k in its own lane 0; the other lanes are not checked.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(As<float>(Run(206, {Lanes<float>({1, 2, 3, 4})}, k))[0], static_cast<float>(k + 1));
        EXPECT_EQ(As<double>(Run(1131, {Lanes<double>({1, 2, 3, 4})}, k))[0], static_cast<double>(k + 1));
    }
    ExpectLanes(As<double>(Run(1130, {Lanes<double>({1.25, 0, 0, 0}), Lanes<double>({2.25, 0, 0, 0}),
                                      Lanes<double>({3.25, 0, 0, 0}), Lanes<double>({4.25, 0, 0, 0})})),
                {1.25, 2.25, 3.25, 4.25});
    // Widening is exact, so the expected value is the double of 0.1f, not 0.1. Narrowing below
    // rounds to the nearest float, and 1e300 overflows to infinity.
    ExpectLanes(As<double>(Run(520, {Lanes<float>({0.1f, -2, 1e30f, kNaN})})),
                {static_cast<double>(0.1f), -2, static_cast<double>(1e30f), kNaND});
    ExpectLanes(As<float>(Run(521, {Lanes<double>({0.1, -2, 1e300, 1.0 / 3})})), {0.1f, -2, kInf, 1.0f / 3});
}

} // namespace
} // namespace qmtest

namespace qmtest {
namespace {

TEST_F(StreamArithmeticTest, PitchToFrequencyHoldsOverTheWholePitchRange)
{
    // Set before Run, because a component fills its base block from the engine's rate when it is
    // inserted.
    engine.sampleRate = 48000.0f;
    double worst = 0.0;
    float worstPitch = 0.0f;
    // A step of 13 quarters moves the pitch by 3.25, so successive runs pass through all four
    // quarter fractions.
    for (int step = -128 * 4; step <= 256 * 4; step += 13) { // quarter pitches as well
        const float p[4] = {step / 4.0f, step / 4.0f + 1.0f, step / 4.0f + 2.0f, step / 4.0f + 3.0f};
        const std::vector<float> out = As<float>(Run(35, {Lanes<float>({p[0], p[1], p[2], p[3]})}));
        for (int l = 0; l < 4; ++l) {
            // The last step is 1022, pitch 255.5, so its lanes 1 to 3 lie above the range and are
            // left out.
            if (p[l] > 256.0f)
                continue;
            // The output is in cycles per sample: pitch 57 is 440 Hz and each 12 steps double it,
            // so 69 gives 880 / 48000.
            const double expected = 440.0 / 48000.0 * std::exp2((static_cast<double>(p[l]) - 57.0) / 12.0);
            const double error = std::fabs(out[l] - expected) / expected;
            if (error > worst) {
                worst = error;
                worstPitch = p[l];
            }
        }
    }
    EXPECT_LT(worst, 1e-6) << "at pitch " << worstPitch;
    EXPECT_EQ(As<float>(Run(35, {Lanes<float>({57, 57, 57, 57})}))[0], 440.0f / 48000.0f);
}

TEST_F(StreamArithmeticTest, DoublePitchToFrequencyHoldsOverTheWholePitchRange)
{
    engine.sampleRate = 44100.0f;
    double worst = 0.0;
    double worstPitch = 0.0;
    for (int step = -128 * 4; step <= 256 * 4; step += 13) {
        const double p[4] = {step / 4.0, step / 4.0 + 1.0, step / 4.0 + 2.0, step / 4.0 + 3.0};
        const std::vector<double> out = As<double>(Run(1151, {Lanes<double>({p[0], p[1], p[2], p[3]})}));
        // No lane is skipped here, so the last step checks pitches up to 258.5.
        for (int l = 0; l < 4; ++l) {
            const double expected = 440.0 / 44100.0 * std::exp2((p[l] - 57.0) / 12.0);
            const double error = std::fabs(out[l] - expected) / expected;
            if (error > worst) {
                worst = error;
                worstPitch = p[l];
            }
        }
    }
    EXPECT_LT(worst, 1e-8) << "at pitch " << worstPitch;
}

TEST_F(StreamArithmeticTest, PitchBaseBlockOutlivesTheLastInstance)
{
    // The count belongs to the class, so the test compares it with its starting value instead of
    // assuming zero.
    const int before = CInstStreamPitchToFreq::GetInstanceCount();
    {
        std::unique_ptr<CInst> made = CreateComponentById(35, &synth, root.get(), 0, 0);
        EXPECT_EQ(CInstStreamPitchToFreq::GetInstanceCount(), before + 1);
    }
    EXPECT_EQ(CInstStreamPitchToFreq::GetInstanceCount(), before);
    EXPECT_EQ(CInstStreamPitchToFreq::GetBaseNoteFreqs()[3], 440.0f / 48000.0f)
        << "code linked earlier still reads a valid block";
}

TEST_F(StreamArithmeticTest, PitchBaseBlocksFollowTheEngineSampleRateWhileInserted)
{
    engine.sampleRate = 48000.0f;
    EXPECT_EQ(As<float>(Run(35, {Lanes<float>({69, 69, 69, 69})}))[2], 880.0f / 48000.0f);
    CInstStreamBase* single = made;
    // The twin is never added to the root's contents, yet it keeps the double block following the
    // rate for as long as it lives.
    std::unique_ptr<CInst> twin = CreateComponentById(1151, &synth, root.get(), 0, 0);

    auto changeRate = [this](float rate) {
        // The engine's rate changes first, so a listener that asks the engine during the
        // notification already finds the new one.
        engine.sampleRate = rate;
        synth.SetSampleRate(rate, false);
    };
    changeRate(96000.0f);
    EXPECT_EQ(CInstStreamPitchToFreq::GetBaseNoteFreqs()[0], 440.0f / 96000.0f);
    EXPECT_EQ(CInstStreamPitchToFreqDouble::GetBaseNoteFreqs()[1], 440.0 / 96000.0);
    // The linked routine reads the new block without a relink.
    ASSERT_TRUE(RunGeneratedCodeGuarded(code, capacity, 0, process->GetData().GetBuffer()));
    const float now = reinterpret_cast<const float*>(process->GetData().GetBuffer() + single->GetOutOffsets()[0])[3];
    EXPECT_NEAR(now, 880.0f / 96000.0f, 1e-6 * 880.0 / 96000.0);

    // Taken out, a component no longer listens; put back, it refreshes.
    single->DetachRemoveAndUnregister();
    changeRate(22050.0f);
    EXPECT_EQ(CInstStreamPitchToFreq::GetBaseNoteFreqs()[0], 440.0f / 96000.0f);
    // The twin still listens, so only the float block stayed at 96000.
    EXPECT_EQ(CInstStreamPitchToFreqDouble::GetBaseNoteFreqs()[0], 440.0 / 22050.0);
    single->AttachInsertAndRegister();
    EXPECT_EQ(CInstStreamPitchToFreq::GetBaseNoteFreqs()[0], 440.0f / 22050.0f);

    // Destroyed components are no longer told.
    root->GetContents().RemoveComponent(single).reset();
    twin.reset();
    changeRate(44100.0f);
    EXPECT_EQ(CInstStreamPitchToFreq::GetBaseNoteFreqs()[0], 440.0f / 22050.0f);
    EXPECT_EQ(CInstStreamPitchToFreqDouble::GetBaseNoteFreqs()[0], 440.0 / 22050.0);
}

} // namespace
} // namespace qmtest

namespace qmtest {
namespace {

TEST_F(StreamArithmeticTest, TableSineCosineAndTangentOfAPhase)
{
    // Phases count whole turns, so 0.25, 1.25 and -0.75 all land on the same table entry, the peak
    // of the sine.
    const std::vector<float> sine = As<float>(Run(42, {Lanes<float>({0.25f, 1.25f, -0.75f, 32768.0f})}));
    ExpectLanes(sine, {1.0f, 1.0f, 1.0f, 0.0f});
    const std::vector<float> cosine = As<float>(Run(43, {Lanes<float>({0.25f, 0.0f, 0.5f, kNaN})}));
    EXPECT_NE(cosine[0], 0.0f) << "the table's float of cos(pi/2)";
    EXPECT_LT(std::fabs(cosine[0]), 1e-7f);
    EXPECT_EQ(cosine[1], 1.0f);
    EXPECT_EQ(cosine[2], -1.0f);
    EXPECT_EQ(cosine[3], 1.0f) << "NaN reads index 0";
    const std::vector<float> tangent = As<float>(Run(44, {Lanes<float>({0.125f, 0.25f, 0.0f, -0.125f})}));
    EXPECT_NEAR(tangent[0], 1.0f, 1e-6f);
    // A quarter turn gives a huge but finite tangent, in keeping with the table's cosine there
    // being tiny but not zero.
    EXPECT_TRUE(std::isfinite(tangent[1]) && std::fabs(tangent[1]) > 1e6f);
    EXPECT_EQ(tangent[2], 0.0f);
    EXPECT_NEAR(tangent[3], -1.0f, 1e-6f);

    const std::vector<double> dsine = As<double>(Run(1145, {Lanes<double>({0.25, 1.25, -0.75, 1.0 / 12})}));
    EXPECT_EQ(dsine[0], 1.0);
    EXPECT_EQ(dsine[1], 1.0);
    EXPECT_EQ(dsine[2], 1.0);
    EXPECT_NEAR(dsine[3], std::sin(2 * M_PI * 5461 / 65536), 1e-15) << "entry round(65536 / 12), no interpolation";
    const std::vector<double> dcosine = As<double>(Run(1146, {Lanes<double>({0.0, 0.5, 0.25, 1.0 / 6})}));
    EXPECT_EQ(dcosine[0], 1.0);
    EXPECT_EQ(dcosine[1], -1.0);
    EXPECT_LT(std::fabs(dcosine[2]), 1e-15);
    // 65536 / 6 is 10922.67, so entry 10923 shows that the index rounds to nearest; cutting off
    // would read 10922.
    EXPECT_NEAR(dcosine[3], std::cos(2 * M_PI * 10923 / 65536), 1e-15);
    const std::vector<double> dtangent = As<double>(Run(1147, {Lanes<double>({0.125, 0.0, -0.125, 0.5})}));
    EXPECT_NEAR(dtangent[0], 1.0, 1e-12);
    EXPECT_EQ(dtangent[1], 0.0);
    EXPECT_NEAR(dtangent[2], -1.0, 1e-12);
    EXPECT_NEAR(dtangent[3], 0.0, 1e-12);
}

} // namespace
} // namespace qmtest
