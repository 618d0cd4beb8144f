// The type-adaptive base: row choice from links and user-set types, the
// saved type data, and the element-wise value pulls of the maths base.

#include "ModelFixture.h"
#include "model/InstAllMaths.h"

#include <cmath>

namespace {

using namespace qmtest;

struct ComputeCall {
    float a, b;
    bool aPresent, bPresent;
};

class CTestMaths : public CInstAllMaths {
public:
    CTestMaths(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstAllMaths(typeId, engine, parent, x, y)
    {}

    const TypeRows& GetTypeCombinations() override
    {
        static const TypeRows rows = {{20, 20, 20}, {2, 2, 2},    {2, 23, 23}, {3, 3, 3},
                                      {3, 33, 33},  {33, 33, 33}, {23, 23, 23}};
        return rows;
    }
    bool CanChangeInputType(short index) override { return index != 1 || !lockSecondInput; }
    bool CanChangeOutputType(short) override { return true; }
    void OnTypesChanged(int) override { ++typeChanges; }

    float ComputeFloat(float a, float b, bool aPresent, bool bPresent) override
    {
        calls.push_back({a, b, aPresent, bPresent});
        return a + b;
    }
    CString ComputeIntString(int n, const CString& s, bool, bool) override
    {
        CString text;
        text.Format("%d:%s", n, static_cast<LPCSTR>(s));
        return text;
    }
    CString ComputeString(const CString& a, const CString& b, bool, bool) override { return a + "|" + b; }

    std::vector<ComputeCall> calls;
    int typeChanges = 0;
    bool lockSecondInput = false;
};

std::vector<int> Types(CInst& c)
{
    std::vector<int> types;
    for (int i = 0; i < c.GetInputCount(); ++i)
        types.push_back(c.GetInput(i)->GetType());
    for (int j = 0; j < c.GetOutputCount(); ++j)
        types.push_back(c.GetOutput(j)->GetType());
    return types;
}

class AdaptiveTest : public ModelTest {
protected:
    AdaptiveTest()
    {
        static const bool built = [] {
            CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(kAdaptiveType);
            symbol.InitMathsGlyph(ctTemplate, ctTemplate, ctTemplate, 0xFF006000, 0xFFFFFFFF, "T");
            RegisterComponentCreator(kAdaptiveType, CreateComponentOf<CTestMaths>);
            return true;
        }();
        (void)built;
        maths = static_cast<CTestMaths*>(AddComponent(kAdaptiveType));
    }

    // A probe whose output 'output' has the type, linked as the links of the
    // editor are: both ends hear of it.
    CProbe* Source(int type, int output = 0)
    {
        CProbe* probe = AddProbe();
        probe->GetOutput(output)->SetType(type);
        return probe;
    }
    CLink* Link(CInst* from, int output, CInst* to, int input)
    {
        CLink* link = Connect(from, output, to, input);
        to->GetInput(input)->OnLinksChanged();
        from->GetOutput(output)->OnLinksChanged();
        return link;
    }
    void Unlink(CLink* link)
    {
        link->Detach(true);
        link->Delete();
    }
    int Id() { return engine.NewRunTimeId(); }

    CTestMaths* maths = nullptr;
};

TEST_F(AdaptiveTest, RowsFollowLinksWithTheEarlierRowWinningTies)
{
    EXPECT_EQ(Types(*maths), (std::vector<int>{20, 20, 20}));

    // (2,2,2) and (2,23,23) both score 3: the earlier one wins.
    CLink* link = Link(Source(ctFloat), 0, maths, 0);
    EXPECT_EQ(Types(*maths), (std::vector<int>{2, 2, 2}));
    EXPECT_GE(maths->typeChanges, 1);

    // A link whose type no row offers leaves the input open.
    Unlink(link);
    EXPECT_EQ(Types(*maths), (std::vector<int>{20, 20, 20}));
    Link(Source(ctColour), 0, maths, 0);
    EXPECT_EQ(Types(*maths), (std::vector<int>{20, 20, 20}));
}

TEST_F(AdaptiveTest, UserTypesWeighMostAndFireOnce)
{
    Link(Source(ctFloat), 0, maths, 0);
    CProbe* sink = AddProbe();
    Connect(maths, 0, sink, 0);

    maths->SetOutputType(0, ctFloatArray);
    EXPECT_EQ(Types(*maths), (std::vector<int>{2, 23, 23}));
    EXPECT_EQ(maths->GetFixedOutputs(), (std::vector<int>{0}));
    ASSERT_EQ(sink->triggers.size(), 1u);

    // Setting a type that the column does not hold, or on an input that may
    // not change, does nothing.
    sink->triggers.clear();
    maths->SetInputType(0, ctColour);
    maths->lockSecondInput = true;
    maths->SetInputType(1, ctFloat);
    maths->SetInputType(5, ctFloat);
    EXPECT_EQ(Types(*maths), (std::vector<int>{2, 23, 23}));
    EXPECT_TRUE(sink->triggers.empty());
}

TEST_F(AdaptiveTest, FixedConnectorsKeepTheirTypeUntilARowChangesIt)
{
    CLink* link = Link(Source(ctInt), 0, maths, 0);
    maths->SetInputType(0, ctInt);
    EXPECT_EQ(Types(*maths), (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(maths->GetFixedInputs(), (std::vector<int>{0}));

    // A fixed input ignores its link going away.
    Unlink(link);
    EXPECT_EQ(Types(*maths), (std::vector<int>{3, 3, 3}));

    // The user sets input 1 to StringArray: weight 50 there against 10 on the
    // fixed input makes (3,33,33) win; then (33,33,33) once input 0 is set
    // to StringArray, and the row moves nothing fixed off its type.
    maths->SetInputType(1, ctStringArray);
    EXPECT_EQ(Types(*maths), (std::vector<int>{3, 33, 33}));
    maths->SetOutputType(0, ctFloatArray);
    // (2,23,23) scores 50 on the output only; (3,33,33) 10 + 10: the output's
    // new type wins and both fixed inputs that it retypes leave their list.
    EXPECT_EQ(Types(*maths), (std::vector<int>{2, 23, 23}));
    EXPECT_TRUE(maths->GetFixedInputs().empty());
    EXPECT_EQ(maths->GetFixedOutputs(), (std::vector<int>{0}));

    // Template takes an input off the fixed list.
    maths->SetInputType(1, ctStringArray);
    ASSERT_EQ(maths->GetFixedInputs(), (std::vector<int>{1}));
    maths->SetInputType(1, ctTemplate);
    EXPECT_TRUE(maths->GetFixedInputs().empty());
}

TEST_F(AdaptiveTest, AllowedListsPutTemplateFirstThenAscend)
{
    EXPECT_EQ(maths->GetAllowedInputTypes(0), (std::vector<int>{20, 2, 3, 23, 33}));
    EXPECT_EQ(maths->GetAllowedInputTypes(1), (std::vector<int>{20, 2, 3, 23, 33}));
    EXPECT_EQ(maths->GetAllowedOutputTypes(0), (std::vector<int>{20, 2, 3, 23, 33}));
    EXPECT_TRUE(maths->GetAllowedOutputTypes(1).empty());
}

std::vector<BYTE> Ints(std::initializer_list<int> values)
{
    return SavedBytes([&](CArchive& ar) {
        for (int v : values)
            ar << v;
    });
}

TEST_F(AdaptiveTest, TypeDataIsTheInt32SequenceAndLoadsBack)
{
    maths->SetInputType(1, ctFloatArray);
    EXPECT_EQ(Types(*maths), (std::vector<int>{2, 23, 23}));
    const std::vector<BYTE> saved = SavedBytes([&](CArchive& ar) { maths->SaveData(ar); });
    EXPECT_EQ(saved, Ints({2, 2, 23, 1, 23, 1, 1, 0}));

    CTestMaths copy(kAdaptiveType, &engine, root.get(), 0, 0);
    LoadingArchive ar(saved);
    copy.LoadData(*ar, 160);
    EXPECT_EQ(Types(copy), (std::vector<int>{2, 23, 23}));
    EXPECT_EQ(copy.GetFixedInputs(), (std::vector<int>{1}));

    // Entries beyond the connectors, types a column lacks and fixed indices
    // out of range are read and dropped; the rows then settle the rest.
    CTestMaths odd(kAdaptiveType, &engine, root.get(), 0, 0);
    LoadingArchive oddBytes(Ints({3, 3, 13, 3, 1, 3, 2, 7, 0, 0, -99}));
    odd.LoadData(*oddBytes, 150);
    int sentinel = 0;
    *oddBytes >> sentinel;
    EXPECT_EQ(sentinel, -99);
    EXPECT_EQ(Types(odd), (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(odd.GetFixedInputs(), (std::vector<int>{0}));
}

TEST_F(AdaptiveTest, OlderTypeDataForms)
{
    // 128 to 147: one fixed byte and one type for every connector that takes it.
    CTestMaths middle(kAdaptiveType, &engine, root.get(), 0, 0);
    LoadingArchive bytes(SavedBytes([](CArchive& ar) { ar << BYTE{1} << 3; }));
    middle.LoadData(*bytes, 140);
    EXPECT_EQ(Types(middle), (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(middle.GetFixedInputs(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(middle.GetFixedOutputs().empty());

    // Before 128 nothing is read.
    CTestMaths old(kAdaptiveType, &engine, root.get(), 0, 0);
    LoadingArchive none(Ints({-99}));
    old.LoadData(*none, 127);
    int sentinel = 0;
    *none >> sentinel;
    EXPECT_EQ(sentinel, -99);
    EXPECT_EQ(Types(old), (std::vector<int>{20, 20, 20}));
}

TEST_F(AdaptiveTest, FloatArraysPadTheShorterSideWithAbsentOperands)
{
    FloatArray first{1, 2, 3}, second{10, 20};
    CProbe* a = Source(ctFloatArray);
    CProbe* b = Source(ctFloatArray);
    a->answers[0].floatArray = &first;
    b->answers[0].floatArray = &second;
    Link(a, 0, maths, 0);
    Link(b, 0, maths, 1);
    maths->SetOutputType(0, ctFloatArray);
    ASSERT_EQ(Types(*maths), (std::vector<int>{23, 23, 23}));
    maths->calls.clear();

    const int id = Id();
    const FloatArray* result = maths->R2L_GetFloatArray(id, 0);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*result, (FloatArray{11, 22, 3}));
    ASSERT_EQ(maths->calls.size(), 3u);
    EXPECT_TRUE(maths->calls[1].bPresent);
    EXPECT_EQ(maths->calls[2].b, 0.0f);
    EXPECT_FALSE(maths->calls[2].bPresent);
    EXPECT_TRUE(maths->calls[2].aPresent);

    // The same wave is served from the buffer; a new wave rebuilds.
    EXPECT_EQ(maths->R2L_GetFloatArray(id, 0), result);
    EXPECT_EQ(maths->calls.size(), 3u);
    second = {1};
    EXPECT_EQ(*maths->R2L_GetFloatArray(Id(), 0), (FloatArray{2, 2, 3}));
    EXPECT_EQ(engine.audioLocks, 0);

    // Pulls of another type, or of a missing output, answer nothing.
    EXPECT_EQ(maths->R2L_GetIntArray(Id(), 0), nullptr);
    EXPECT_EQ(maths->R2L_GetFloatArray(Id(), 1), nullptr);
    EXPECT_EQ(maths->R2L_GetFloat(Id(), 0), 0.0f);
}

TEST_F(AdaptiveTest, ScalarArrayMixesAndIntStrings)
{
    // The float builder reads a scalar input once and applies it to every
    // element, flag true.
    FloatArray first{1, 2, 3};
    CProbe* b = Source(ctFloat);
    b->answers[0].f = 5.0f;
    CProbe* a = Source(ctFloatArray);
    a->answers[0].floatArray = &first;
    Link(b, 0, maths, 0);
    EXPECT_EQ(Types(*maths), (std::vector<int>{2, 2, 2}));
    Link(a, 0, maths, 1);
    ASSERT_EQ(Types(*maths), (std::vector<int>{2, 23, 23}));
    maths->calls.clear();
    EXPECT_EQ(*maths->R2L_GetFloatArray(Id(), 0), (FloatArray{6, 7, 8}));
    ASSERT_EQ(maths->calls.size(), 3u);
    for (const ComputeCall& call : maths->calls)
        EXPECT_TRUE(call.aPresent && call.bPresent && call.a == 5.0f);

    // Input 0 Int with a String output: the integer and the text go to
    // ComputeIntString, integer first.
    CTestMaths* strings = static_cast<CTestMaths*>(AddComponent(kAdaptiveType));
    CProbe* n = Source(ctInt);
    n->answers[0].i = 7;
    CProbe* s = Source(ctString);
    s->answers[0].s = "x";
    Link(n, 0, strings, 0);
    Link(s, 0, strings, 1);
    strings->GetInput(0)->SetType(ctInt);
    strings->GetInput(1)->SetType(ctString);
    strings->GetOutput(0)->SetType(ctString);
    EXPECT_EQ(strings->R2L_GetString(Id(), 0), CString("7:x"));
    strings->GetInput(0)->SetType(ctString);
    strings->GetInput(1)->SetType(ctInt);
    n->answers[0].s = "y";
    s->answers[0].i = 9;
    // Swap the probes' roles: input 0 now reads a text, input 1 an int.
    n->GetOutput(0)->SetType(ctString);
    s->GetOutput(0)->SetType(ctInt);
    EXPECT_EQ(strings->R2L_GetString(Id(), 0), CString("9:y"));
    strings->GetInput(1)->SetType(ctString);
    s->GetOutput(0)->SetType(ctString);
    s->answers[0].s = "z";
    EXPECT_EQ(strings->R2L_GetString(Id(), 0), CString("y|z"));
}

TEST_F(AdaptiveTest, OneTriggerPerWave)
{
    CProbe* sink = AddProbe();
    Connect(maths, 0, sink, 0);
    const int id = Id();
    maths->L2R_TriggerId(id, 0);
    maths->L2R_TriggerId(id, 1);
    ASSERT_EQ(sink->triggers.size(), 1u);
    EXPECT_EQ(sink->triggers[0].first, id);
    maths->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(sink->triggers.size(), 2u);
}

} // namespace
