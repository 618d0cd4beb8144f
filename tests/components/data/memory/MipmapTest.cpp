// The mipmap builder: its level count, the levels as views of one buffer,
// the low-pass and spectral filters, and its source's end.

#include "../adaptive/AdaptiveFixture.h"
#include "components/data/memory/InstMemToMipmap.h"
#include "model/MemBlock.h"

#include <cmath>
#include <cstring>

namespace {

using namespace qmtest;

constexpr short kMipmap = 448, kCreate = 344;

TEST(MipmapLevelCountTest, SinglePrecisionCounts)
{
    const struct {
        int length;
        float perOctave;
        int levels;
    } cases[] = {{512, 1, 8}, {1024, 1, 9}, {2048, 1, 9}, {2048, 2, 19}, {256, 1, 6}, {64, 1, 4}, {0, 1, 0}, {1, 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CInstMemToMipmap::LevelCount(c.length, c.perOctave), c.levels) << c.length << " " << c.perOctave;
}

class MipmapTest : public AdaptiveFixture {
protected:
    MipmapTest()
    {
        // The mipmap has to exist first, because Input links each new source to it.
        mipmap = Add(kMipmap);
        length = Input(ctInt, 1);
        frequency = Input(ctFloat, 2);
        perOctave = Input(ctFloat, 3);
        stages = Input(ctInt, 4);
        spectral = Input(ctBoolean, 5);
        // One level per octave and a base cutoff of 5000 serve all the tests. The length, the
        // stages and the spectral switch are set where a test needs them.
        perOctave->f = 1.0f;
        frequency->f = 5000.0f;
    }
    CSource* Input(int type, int input)
    {
        CSource* source = Source(type);
        Link(source, 0, mipmap, input);
        return source;
    }
    CInst* Waves(const std::vector<float>& values)
    {
        CInst* create = Add(kCreate);
        CSource* size = Source(ctInt);
        size->i = static_cast<int>(values.size() * 4);
        Link(size, 0, create, 0);
        create->L2R_TriggerId(Id(), 1);
        std::memcpy(create->R2L_GetMem(Id(), 0)->GetData(), values.data(), values.size() * 4);
        // The wave is linked after its floats have been copied in, so the mipmap does not build
        // levels from the zeros of a new block.
        Link(create, 0, mipmap, 0);
        return create;
    }
    std::vector<float> FloatsOf(const CMemBlock* block)
    {
        return std::vector<float>(block->GetFloats(), block->GetFloats() + block->GetSize() / 4);
    }
    // The array belongs to the mipmap and may be replaced by a trigger, so it is asked for anew
    // after each one.
    const MemArray* Levels() { return mipmap->R2L_GetMemArray(Id(), 0); }

    CInst* mipmap = nullptr;
    CSource *length, *frequency, *perOctave, *stages, *spectral;
};

TEST_F(MipmapTest, LevelsAreViewsOfOneBufferLevelZeroFirst)
{
    std::vector<float> two(512);
    for (std::size_t k = 0; k < two.size(); ++k)
        two[k] = std::sin(static_cast<float>(k) * 0.1f);
    length->i = 256;
    Waves(two);
    // The sink is added after the waves are linked, so that it counts the one trigger sent below.
    CSink* out = Sink(mipmap);
    mipmap->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(out->triggers.size(), 1u);
    const MemArray* levels = Levels();
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->size(), 12u) << "6 levels of 2 waves";
    for (std::size_t k = 0; k < levels->size(); ++k) {
        EXPECT_EQ((*levels)[k]->GetSize(), 1024);
        EXPECT_EQ((*levels)[k]->GetData(), (*levels)[0]->GetData() + k * 1024);
    }
    // Without filter stages every level is the source.
    for (std::size_t k = 0; k < levels->size(); ++k) {
        // The waves of a level lie side by side: with two waves, even indices are the first and
        // odd ones the second. Index 3 is level 1 of wave 1 and starts at float 256.
        const auto half = two.begin() + (k % 2 == 0 ? 0 : 256);
        EXPECT_EQ(FloatsOf((*levels)[k]), std::vector<float>(half, half + 256)) << k;
    }
    const CString text = mipmap->R2L_GetString(Id(), 0);
    // 40 characters reach just to the end of the first row, whose 1024 bytes are 256 floats.
    EXPECT_EQ(text.Left(40), CString("n waves=12\r\nindex\tsize in bytes\r\n0\t\t1024"));

    length->i = 0;
    mipmap->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(Levels(), nullptr);
}

TEST_F(MipmapTest, LowPassStagesSmoothAndCountAtMostFive)
{
    std::vector<float> square(256);
    for (std::size_t k = 0; k < square.size(); ++k)
        square[k] = k < 128 ? 1.0f : -1.0f;
    length->i = 256;
    Waves(square);
    stages->i = 5;
    mipmap->L2R_TriggerId(Id(), 4);
    // With a single wave the index is the level itself, so this is level 3.
    const std::vector<float> five = FloatsOf((*Levels())[3]);
    stages->i = 9;
    mipmap->L2R_TriggerId(Id(), 4);
    EXPECT_EQ(FloatsOf((*Levels())[3]), five);
    // The cascade is the one-pole low-pass of the level's cutoff, twice per stage.
    const double a = 1.0 - std::exp(static_cast<double>(5000.0f / 8.0f) * -6.28318 / 44100.0);
    double x = 1.0;
    for (int stage = 0; stage < 5; ++stage) {
        // The filter starts from zero, so one pass turns the first sample x into a * x. Two passes
        // in each of five stages leave a to the tenth power of the initial 1.
        const double s = a * x;
        x = a * s;
    }
    EXPECT_NEAR(five[0], static_cast<float>(x), 1e-9) << "the first sample after all stages";
    // Sample 128 is where the square drops from 1 to -1. Smoothing keeps it from reaching the full
    // -1 at once.
    EXPECT_LT(std::fabs(five[128]), 1.0f);
}

TEST_F(MipmapTest, SpectralModeKeepsTheConstantPart)
{
    length->i = 64;
    // A constant wave consists of the zero frequency alone, so removing higher frequencies must
    // leave it as it is, apart from the rounding of the transform.
    Waves(std::vector<float>(64, 0.25f));
    spectral->b = true;
    mipmap->L2R_TriggerId(Id(), 5);
    ASSERT_NE(Levels(), nullptr);
    EXPECT_EQ(Levels()->size(), 4u) << "log2(32) falls just short of 5 in single precision";
    for (const CMemBlock* level : *Levels())
        for (float value : FloatsOf(level))
            EXPECT_NEAR(value, 0.25f, 1e-6);
}

// A source that answers a block the test owns.
class CMemSource : public CSource {
public:
    using CSource::CSource;
    // Hands out the block without giving it away. After a reset the answer is null, as from a
    // producer that has lost its block.
    CMemBlock* R2L_GetMem(int, short) override { return block.get(); }
    std::unique_ptr<CMemBlock> block;
};

TEST_F(MipmapTest, TheSourcesEndTakesTheLevelsWithoutATrigger)
{
    // The static makes the registration run once per process, even if the test is repeated.
    static const bool registered = [] {
        CPrimitiveSymbol& source = CreatePrimitiveSymbol(952);
        source.SetGeometry(-1.0f, 0.0f, 6.0f, 2.0f);
        source.AddOutputPin(1, ctTemplate, "out");
        RegisterComponentCreator(952, CreateComponentOf<CMemSource>);
        return true;
    }();
    (void)registered;
    length->i = 64;
    std::vector<float> samples(128, 1.0f);
    auto* source = Add<CMemSource>(952);
    // The pin is registered as a template pin, so it gets its type before it is linked to the
    // memory input.
    source->GetOutput(0)->SetType(ctMem);
    // 512 bytes are the 128 samples, two waves of 64. The block is a view of the vector and does
    // not own it.
    source->block = std::make_unique<CMemBlock>(samples.data(), 512, 1);
    Link(source, 0, mipmap, 0);
    ASSERT_NE(Levels(), nullptr);
    CSink* out = Sink(mipmap);
    // Ending the block directly, with the link still in place, leaves its announcement as the one
    // way for the mipmap to learn of it.
    source->block.reset();
    EXPECT_EQ(Levels(), nullptr);
    EXPECT_TRUE(out->triggers.empty());
    // Rebuilding after the end pulls no block and touches none.
    mipmap->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(Levels(), nullptr);
    // A rebuild that finds no block still sends its trigger, unlike the silent loss above.
    EXPECT_EQ(out->triggers.size(), 1u);

    // Unlinking the waves rebuilds without them.
    source->block = std::make_unique<CMemBlock>(samples.data(), 512, 1);
    // A new block in the source announces nothing by itself, so the mipmap has to be triggered to
    // pull it.
    mipmap->L2R_TriggerId(Id(), 1);
    ASSERT_NE(Levels(), nullptr);
    Unlink(mipmap->GetInput(0)->GetLink(0));
    EXPECT_EQ(Levels(), nullptr);
    // The block is still alive here, so a leftover registration would have it call the mipmap
    // later on.
    EXPECT_FALSE(source->block->HasReferrer(dynamic_cast<IMemBlockReferrer*>(mipmap)));
}

} // namespace
