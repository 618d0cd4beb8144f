// The array builder and the array split: spare connectors, element types,
// pulls, triggers and saved data.

#include "../adaptive/AdaptiveFixture.h"
#include "components/data/arrays/InstAllArrayBuilder.h"
#include "drawing/DrawingSwitches.h"
#include "platform/Gdiplus.h"

namespace {

using namespace qmtest;

// Checks the array builder and the array split through their pins: links make the pin lists grow
// and shrink, pulls read the elements, sinks record the triggers, and byte vectors stand for saved
// records. TypesOf lists the inputs and then the outputs, so one comparison covers a whole layout;
// {ctFloat, ctFloat, ctFloatArray} is a builder with one element, its spare input and the output.
// The last tests draw the components into bitmaps and probe single pixels.
class ArrayBuilderTest : public AdaptiveFixture {
protected:
    CSource* Float(float value)
    {
        CSource* source = Source(ctFloat);
        source->f = value;
        return source;
    }
    // The sink gets its type before it is linked, and whatever the linking fired is dropped, so a
    // test counts only its own triggers.
    CSink* TypedSink(CInst* from, int output, int type)
    {
        auto* sink = Add<CSink>(kSinkType);
        sink->GetInput(0)->SetType(type);
        Link(from, output, sink, 0);
        sink->triggers.clear();
        return sink;
    }
};

TEST_F(ArrayBuilderTest, BuilderKeepsOneSpareInputBehindItsLinks)
{
    auto* builder = Add<CInstAllArrayBuilder>(1059);
    EXPECT_EQ(TypesOf(*builder), (std::vector<int>{ctTemplate, ctTemplate}));

    Link(Float(1.0f), 0, builder, 0);
    // The first link settles the element type for all pins and adds the spare behind itself.
    EXPECT_EQ(TypesOf(*builder), (std::vector<int>{ctFloat, ctFloat, ctFloatArray}));
    // Inputs sit at 3 + 2 * index, so input 1 is at 5, and input 6 in a later test is at 15.
    EXPECT_EQ(builder->GetInput(1)->GetYOffset(), 5);
    CLink* middle = Link(Float(2.0f), 0, builder, 1);
    CLink* last = Link(Float(3.0f), 0, builder, 2);
    EXPECT_EQ(builder->GetInputCount(), 4);
    // The spare input adds no element: four inputs give three values.
    EXPECT_EQ(*builder->R2L_GetFloatArray(Id(), 0), (FloatArray{1.0f, 2.0f, 3.0f}));

    // A middle input keeps its place and its element.
    Unlink(middle);
    EXPECT_EQ(builder->GetInputCount(), 4);
    EXPECT_EQ(*builder->R2L_GetFloatArray(Id(), 0), (FloatArray{1.0f, 0.0f, 3.0f}));

    // Unlinking the last one trims the trailing inputs back to one spare.
    Unlink(last);
    EXPECT_EQ(builder->GetInputCount(), 2);
    // With the middle input already unlinked, only input 0 is in use. Inputs 0 and 1 stay, and 2
    // and 3 go into the reserve.
    EXPECT_EQ(builder->GetReserveCount(), 2u);
    EXPECT_EQ(*builder->R2L_GetFloatArray(Id(), 0), (FloatArray{1.0f}));

    // Reserved inputs come back at their indices, with the element type.
    Link(Float(4.0f), 0, builder, 1);
    EXPECT_EQ(builder->GetInputCount(), 3);
    EXPECT_EQ(builder->GetReserveCount(), 1u);
    EXPECT_EQ(builder->GetInput(2)->GetIndex(), 2);
    EXPECT_EQ(builder->GetInput(2)->GetType(), ctFloat);
    EXPECT_EQ(*builder->R2L_GetFloatArray(Id(), 0), (FloatArray{1.0f, 4.0f}));
}

TEST_F(ArrayBuilderTest, BuilderElementTypeFollowsAgreeingLinksUnlessTheUserSetIt)
{
    auto* builder = Add<CInstAllArrayBuilder>(1059);
    CSource* whole = Source(ctInt);
    whole->i = 7;
    // The first link makes the elements integers, so the float link that follows is the
    // conflicting one.
    Link(whole, 0, builder, 0);
    Link(Float(1.5f), 0, builder, 1);
    EXPECT_EQ(builder->GetElementType(), ctInt) << "a conflicting link changes nothing";
    EXPECT_EQ(builder->GetOutput(0)->GetType(), ctIntArray);

    auto* typed = Add<CInstAllArrayBuilder>(1059);
    // Setting the output type counts as the user's choice: it fixes the string element type, and
    // the float link made next does not change it.
    typed->SetOutputType(0, ctStringArray);
    EXPECT_TRUE(typed->IsTypeFixed());
    Link(Float(1.0f), 0, typed, 0);
    EXPECT_EQ(TypesOf(*typed), (std::vector<int>{ctString, ctString, ctStringArray}));
    // Setting ctTemplate gives up the fixed type, and the builder then takes its type from the
    // float link it already has.
    typed->SetInputType(0, ctTemplate);
    EXPECT_FALSE(typed->IsTypeFixed());
    EXPECT_EQ(TypesOf(*typed), (std::vector<int>{ctFloat, ctFloat, ctFloatArray}));
    typed->SetInputType(0, ctBoolean);
    EXPECT_EQ(typed->GetElementType(), ctFloat) << "not an element type";

    // Older type ids create the same component, with the element type fixed by the id.
    const struct {
        short id;
        int type;
    } older[] = {{1007, ctString}, {1008, ctInt}, {1009, ctFloat}};
    for (const auto& c : older) {
        auto* made = Add<CInstAllArrayBuilder>(c.id);
        EXPECT_EQ(made->GetTypeId(), 1059);
        EXPECT_EQ(made->GetElementType(), c.type);
        EXPECT_TRUE(made->IsTypeFixed());
    }
}

TEST_F(ArrayBuilderTest, BuilderGrowsForLinksLoadedAtHighIndicesAndPassesEachIdOnce)
{
    auto* builder = Add<CInstAllArrayBuilder>(1059);
    Link(Float(1.0f), 0, builder, 0);
    // Asking for input 5 creates 0 to 5 and the spare 6, which makes 7 inputs.
    ASSERT_NE(builder->GetInputForLink(5), nullptr);
    EXPECT_EQ(builder->GetInputCount(), 7);
    EXPECT_EQ(builder->GetInput(6)->GetYOffset(), 15);
    EXPECT_EQ(builder->GetInputForLink(-1), nullptr);
    EXPECT_EQ(builder->GetInputForLink(30000), nullptr) << "a malformed record does not grow it without bound";

    CSink* sink = TypedSink(builder, 0, ctFloatArray);
    const int id = Id();
    builder->L2R_TriggerId(id, 0);
    // The same id arriving at a second input is dropped, so the sink sees it once, unchanged.
    builder->L2R_TriggerId(id, 3);
    EXPECT_EQ(sink->triggers, (std::vector<std::pair<int, short>>{{id, 0}}));
}

TEST_F(ArrayBuilderTest, BuilderAndSplitKeepTheirElementsOnFile)
{
    auto* builder = Add<CInstAllArrayBuilder>(1059);
    builder->SetInputType(0, ctInt);
    // Makes inputs 0 to 2 and the spare 3. The record counts the three elements without the spare,
    // and loading adds the spare again.
    builder->GetInputForLink(2);
    const std::vector<BYTE> saved = SaveDataOf(*builder);
    EXPECT_EQ(saved, (std::vector<BYTE>{1, 3, 0, 0, 0, 3, 0, 0, 0}));
    auto* copy = LoadInto<CInstAllArrayBuilder>(1059, saved, 160);
    EXPECT_EQ(TypesOf(*copy), (std::vector<int>{ctInt, ctInt, ctInt, ctInt, ctIntArray}));
    EXPECT_TRUE(copy->IsTypeFixed());

    // Before 128: count, an unused field, the type; one more input.
    auto* old = LoadInto<CInstAllArrayBuilder>(1059, {2, 0, 0, 0, 9, 9, 9, 9, 1, 0, 0, 0}, 127);
    EXPECT_EQ(old->GetInputCount(), 4);
    EXPECT_EQ(old->GetElementType(), ctString);
    // From 128 to 147 one more field follows the count.
    auto* middle = LoadInto<CInstAllArrayBuilder>(1059, {0, 2, 0, 0, 0, 1, 0, 0, 0, 5, 5, 5, 5}, 140);
    EXPECT_EQ(TypesOf(*middle), (std::vector<int>{ctFloat, ctFloat, ctFloatArray}));
    EXPECT_FALSE(middle->IsTypeFixed());

    // The type stands before the count here: integer elements and a count of 2, which load as two
    // outputs and the spare.
    auto* split = LoadInto<CInstAllArraySplit>(1063, {0, 3, 0, 0, 0, 2, 0, 0, 0}, 160);
    EXPECT_EQ(TypesOf(*split), (std::vector<int>{ctIntArray, ctInt, ctInt, ctInt}));
    EXPECT_EQ(SaveDataOf(*split), (std::vector<BYTE>{0, 3, 0, 0, 0, 2, 0, 0, 0}));
    auto* splitMiddle = LoadInto<CInstAllArraySplit>(1063, {1, 7, 7, 7, 7, 1, 0, 0, 0, 1, 0, 0, 0}, 140);
    EXPECT_EQ(TypesOf(*splitMiddle), (std::vector<int>{ctStringArray, ctString, ctString}));
    auto* splitOld = LoadInto<CInstAllArraySplit>(1063, {0, 0, 0, 0, 2, 0, 0, 0}, 100);
    EXPECT_EQ(TypesOf(*splitOld), (std::vector<int>{ctFloatArray, ctFloat}));
}

TEST_F(ArrayBuilderTest, SplitGivesOneElementPerOutput)
{
    auto* split = Add<CInstAllArraySplit>(1063);
    CSource* list = Source(ctFloatArray);
    list->floats = FloatArray{5.0f, 6.0f};
    Link(list, 0, split, 0);
    EXPECT_EQ(TypesOf(*split), (std::vector<int>{ctFloatArray, ctFloat}));
    CSink* first = TypedSink(split, 0, ctFloat);
    EXPECT_EQ(split->GetOutputCount(), 2);
    EXPECT_EQ(split->GetOutput(1)->GetXOffset(), 6);
    // Linking output 2 makes outputs 0 to 2 and a new spare, so there are four although output 1
    // has no link.
    CSink* third = TypedSink(split, 2, ctFloat);
    EXPECT_EQ(split->GetOutputCount(), 4);
    EXPECT_EQ(split->R2L_GetFloat(Id(), 0), 5.0f);
    EXPECT_EQ(split->R2L_GetFloat(Id(), 1), 6.0f);
    EXPECT_EQ(split->R2L_GetFloat(Id(), 2), 0.0f) << "beyond the array";
    // A float split answers a string pull with an empty string.
    EXPECT_EQ(split->R2L_GetString(Id(), 0), CString());

    const int id = Id();
    split->L2R_TriggerId(id, 0);
    // The second trigger with the same id is dropped, so each linked output fires once.
    split->L2R_TriggerId(id, 0);
    EXPECT_EQ(first->triggers.size(), 1u);
    EXPECT_EQ(third->triggers.size(), 1u);

    auto* strings = Add<CInstAllArraySplit>(1063);
    strings->SetInputType(0, ctStringArray);
    EXPECT_EQ(TypesOf(*strings), (std::vector<int>{ctStringArray, ctString}));
    EXPECT_TRUE(strings->IsTypeFixed());
}

} // namespace

namespace {

using namespace qmtest;

TEST_F(ArrayBuilderTest, BuilderAndSplitDrawOneTabPerElement)
{
    constexpr float kZoom = 10.0f;
    constexpr Gdiplus::ARGB kTab = 0xFF808080;
    auto* builder = Add<CInstAllArrayBuilder>(1059);
    builder->GetInputForLink(1); // elements 0 and 1, spare 2
    auto* split = Add<CInstAllArraySplit>(1063);
    split->GetOutputForLink(0); // element 0, spare 1

    // Points in tab must have the tab colour and points in clear must not. For the builder, (12,
    // 63) lies in the band of the spare, which gets no tab, (12, 40) in the gap between the bands
    // 22-38 and 42-58, and (35, 30) past the inner end of a tab.
    const struct {
        CInst* component;
        std::vector<std::pair<int, int>> tab, clear;
    } cases[] = {
        // Builder tabs from x = 0: element i's band runs from y 22 + 20 i to 38 + 20 i,
        // away from the pin icons at the edges and the numbers in the middle.
        {builder, {{12, 23}, {12, 43}, {26, 30}}, {{12, 63}, {35, 30}, {12, 40}}},
        // Split tabs end at x = 60.
        {split, {{48, 23}, {33, 30}}, {{48, 43}, {25, 30}}},
    };
    for (const auto& c : cases) {
        Gdiplus::Bitmap bitmap(100, 120, Gdiplus::PixelFormat32bppPARGB);
        Gdiplus::Graphics graphics(&bitmap);
        // An opaque black ground differs from the tab grey, so a tab that was not drawn fails the
        // first loop.
        graphics.Clear(Gdiplus::Color(0xFF000000));
        c.component->DrawAt(graphics, PointF(0.0f, 0.0f), kZoom, 0);
        auto pixel = [&](std::pair<int, int> at) {
            Gdiplus::Color colour;
            bitmap.GetPixel(at.first, at.second, &colour);
            return colour.GetValue();
        };
        for (const auto& at : c.tab)
            EXPECT_EQ(pixel(at), kTab) << c.component->GetTypeId() << " at " << at.first << "," << at.second;
        for (const auto& at : c.clear)
            EXPECT_NE(pixel(at), kTab) << c.component->GetTypeId() << " at " << at.first << "," << at.second;
    }

    // The rectangle covers the longer list plus one row at the component's position.
    builder->SetPosition(10, 20);
    // At zoom 2 the position (10, 20) becomes (20, 40), and the rectangle starts one unit, 2
    // pixels, further left. The width is 8 units, and the height is 9 units for three inputs,
    // giving 16 by 18.
    const RectF rect = builder->GetRect(2.0f);
    EXPECT_EQ(std::vector<float>({rect.X, rect.Y, rect.Width, rect.Height}),
              std::vector<float>({18.0f, 40.0f, 16.0f, 18.0f}));
    const RectF label = builder->GetLabelRect(PointF(3.0f, 4.0f));
    EXPECT_EQ(std::vector<float>({label.X, label.Y, label.Width, label.Height}),
              std::vector<float>({3.0f, 2.5f, 8.0f, 2.0f}));
}

TEST_F(ArrayBuilderTest, BodyCastsAShadowOnlyWhileTheShadowSwitchIsOn)
{
    constexpr float kZoom = 10.0f;
    auto* builder = Add<CInstAllArrayBuilder>(1059);
    builder->GetInputForLink(1); // a body 60 x 90 pixels, its shadow 4 pixels right and down
    // The switch outlives this test, so its value is kept here and put back at the end.
    const bool kept = GetDrawShadowsFlag();
    for (bool on : {false, true}) {
        SetDrawShadowsFlag(on);
        Gdiplus::Bitmap bitmap(100, 120, Gdiplus::PixelFormat32bppPARGB);
        Gdiplus::Graphics graphics(&bitmap);
        graphics.Clear(Gdiplus::Color(0xFFFFFFFF));
        builder->DrawAt(graphics, PointF(0.0f, 0.0f), kZoom, 0);
        // Both points lie just outside the body and inside its shadow: x = 62 is between 60 and
        // 64, and y = 92 is between 90 and 94.
        for (const auto& at : {std::pair<int, int>{62, 70}, {30, 92}}) {
            Gdiplus::Color colour;
            bitmap.GetPixel(at.first, at.second, &colour);
            // With the shadow on, the white ground must get visibly darker but stay grey; with it
            // off, the pixel must be untouched.
            if (on) {
                EXPECT_LT(colour.GetR(), 0xF0) << at.first << "," << at.second;
                EXPECT_EQ(colour.GetR(), colour.GetB()) << "grey";
            } else {
                EXPECT_EQ(colour.GetValue(), 0xFFFFFFFFu) << at.first << "," << at.second;
            }
        }
    }
    SetDrawShadowsFlag(kept);
}

} // namespace
