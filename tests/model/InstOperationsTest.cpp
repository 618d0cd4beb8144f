/*
 * Pins down what a component does before a subclass overrides anything, and the basics that
 * subclasses build on. The first tests build a bare component with neither engine nor parent and
 * check its neutral answers, its moves on the grid and two fixed number mappings. The later ones
 * use the ModelTest fixture, whose root module and engine let connectors, the parent chain and
 * rectangles be checked on probes placed in a real tree. Components built on the stack have no
 * parent, while those added to a module are reached through borrowed pointers.
 */
#include "ModelFixture.h"

#include "model/ViewMouseEvent.h"
#include "platform/MessageBox.h"

#include <string>

namespace qmtest {
namespace {

// A component class that overrides nothing.
class CPlain : public CInst {
public:
    // Null engine and parent mean that a default which relied on either would fail in these tests.
    // The position 3, 4 is checked again after the pushes.
    CPlain() : CInst(kProbeType, nullptr, nullptr, 3, 4) {}
};

// Callers may pull any type from any component, so the defaults must be harmless: 0, false, an
// empty string or a null pointer. Changing one of them changes the answer of each subclass that
// does not override it.
TEST(InstOperations, EveryPullAnswersItsNeutralValue)
{
    // No fixture stands behind this test, so the symbols are requested before the component is
    // built.
    EnsureTestSymbols();
    CPlain c;
    const CString name("bus item");
    const RectF area(1, 2, 3, 4);
    // Start values other than 0, so that a default which cleared them would be noticed as well as
    // one which advanced them.
    int offset = 7, position = 9;

    EXPECT_EQ(c.GetName(), "");
    EXPECT_EQ(c.GetDescription(), "");
    EXPECT_EQ(c.GetEngine(), nullptr);
    EXPECT_EQ(c.GetRequiredDlls(), 0u);
    // The flags are joined in one expectation, so a failure says that some flag is true but not
    // which one.
    EXPECT_FALSE(c.IsCustom() || c.IsModule() || c.IsPropertyOpen() || c.IsWirelessIn() || c.IsWirelessOut()
                 || c.IsComPort() || c.IsHardwareIO() || c.IsEditBase() || c.WantsSchematicClicks() || c.IsProperty()
                 || c.HasError() || c.IsScripted() || c.CanResize() || c.UsesTimedMidi());
    EXPECT_FALSE(c.CanChangeInputType(0) || c.CanChangeOutputType(0));
    EXPECT_TRUE(c.GetAllowedInputTypes(0).empty());
    EXPECT_TRUE(c.GetAllowedOutputTypes(0).empty());
    EXPECT_EQ(c.HitTestItem(PointF(1, 1)), nullptr);
    EXPECT_FALSE(c.IsPointInGui(PointF(1, 1), 0));
    EXPECT_EQ(c.GetProperty(), nullptr);

    EXPECT_FALSE(c.R2L_GetBoolean(1, 0));
    EXPECT_EQ(c.R2L_GetInt(1, 0), 0);
    EXPECT_EQ(c.R2L_GetFloat(1, 0), 0.0f);
    EXPECT_EQ(c.R2L_GetString(1, 0), "");
    EXPECT_EQ(c.R2L_GetArea(1, 0), nullptr);
    EXPECT_EQ(c.R2L_GetStringFormat(1, 0), nullptr);
    EXPECT_EQ(c.R2L_GetPointArray(1, 0), nullptr);
    EXPECT_EQ(c.R2L_GetColor(1, 0), nullptr);
    EXPECT_EQ(c.R2L_GetPen(1, 1.0f, 0), nullptr);
    EXPECT_EQ(c.R2L_GetFont(1, 1.0f, 0), nullptr);
    EXPECT_EQ(c.R2L_GetBitmap(1, 0), nullptr);
    EXPECT_EQ(c.R2L_GetMat(1, 0), nullptr);
    EXPECT_EQ(c.R2L_GetMem(1, 0), nullptr);
    EXPECT_EQ(c.R2L_GetIntArray(1, 0), nullptr);
    EXPECT_EQ(c.R2L_GetFloatArray(1, 0), nullptr);
    EXPECT_EQ(c.R2L_GetStringArray(1, 0), nullptr);
    EXPECT_EQ(c.R2L_GetBitmapArray(1, 0), nullptr);
    EXPECT_EQ(c.R2L_GetMemArray(1, 0), nullptr);
    // The bus pulls take the name of a bus item first and must answer the same neutral values as
    // the plain ones, whatever the name.
    EXPECT_EQ(c.R2L_BusGetFloat(name, 1, 0), 0.0f);
    EXPECT_EQ(c.R2L_BusGetInt(name, 1, 0), 0);
    EXPECT_EQ(c.R2L_BusGetString(name, 1, 0), "");
    EXPECT_EQ(c.R2L_BusGetArea(name, 1, 0), nullptr);
    EXPECT_EQ(c.R2L_BusGetColor(name, 1, 0), nullptr);
    EXPECT_EQ(c.R2L_BusGetPen(name, 1, 1.0f, 0), nullptr);
    EXPECT_EQ(c.R2L_BusGetIntArray(name, 1, 0), nullptr);
    EXPECT_EQ(c.R2L_BusGetFloatArray(name, 1, 0), nullptr);
    EXPECT_EQ(c.R2L_BusGetStringArray(name, 1, 0), nullptr);
    EXPECT_EQ(c.R2L_GetOffset(1, 0), 0);
    EXPECT_EQ(c.R2L_BusGetOffset(name, 1, 0), 0);
    EXPECT_EQ(c.L2R_GetMousePositionInfo(1, PointF(1, 1), 0), nullptr);
    EXPECT_EQ(c.R2L_GetInstCustom(1, 0), nullptr);
    EXPECT_EQ(c.ReservedD(1, 2), 0);
    EXPECT_EQ(c.GetTemplateInputType(1, 0), 0);
    EXPECT_FALSE(c.L2R_SetCurrentProg(1, 0, true));
    EXPECT_EQ(c.L2R_GetRule(1, 0), nullptr);
    EXPECT_EQ(c.R2L_GetWndArea(1, area, 1.0f, 0), nullptr);
    EXPECT_EQ(c.R2L_GetViewArea(1, 0), nullptr);
    EXPECT_EQ(c.R2L_GetColorMatrix(1, 0), nullptr);
    EXPECT_EQ(c.R2L_BusGetColorMatrix(name, 1, 0), nullptr);
    EXPECT_EQ(c.L2R_BusGetInputType(name, 1, 0), 0);
    EXPECT_EQ(c.R2L_GetModuleGui(1, 0), nullptr);
    EXPECT_FALSE(c.L2R_StreamIsActive(1, 0));

    // Pushes and notices change nothing the component shows.
    CViewMouseEvent event;
    // These start empty, so finding them empty after the calls shows that no default added an
    // entry.
    InstList list;
    StringArray names;
    PolyStreamEndPointSet endPoints;
    c.R2L_AllocateOffsets(1, offset, 0);
    c.R2L_BusAllocateOffsets(name, 1, offset, 0);
    c.R2L_Compile(1, 0, nullptr, position, 0);
    c.R2L_BusCompile(name, 1, 0, nullptr, position, 0);
    c.L2R_TriggerId(1, 0);
    c.L2R_BusTriggerId(name, 1, 0);
    c.L2R_MouseEvent(1, event, 0);
    c.L2R_GetPresetInsts(list, 0);
    c.L2R_GetWirelessOuts(1, list, 0);
    c.R2L_BusGetNames(1, names, 0);
    c.L2R_GetPolyStreamEndPoints(1, endPoints, 0);
    c.R2L_GetPolyStreamEndPoints(1, endPoints, 0);
    c.L2R_SetNProgs(4, 0, true);
    c.L2R_VoiceNew(1, 2, 60, 1.0f, 0, nullptr, 0);
    EXPECT_EQ(offset, 7);
    EXPECT_EQ(position, 9);
    // A mouse event must stay unhandled when nobody overrides the handler.
    EXPECT_FALSE(event.m_handled);
    EXPECT_TRUE(list.empty() && names.empty() && endPoints.empty());
    EXPECT_EQ(c.GetX(), 3);
    EXPECT_EQ(c.GetY(), 4);
}

TEST(InstOperations, GetDataReportsTheMissingOverride)
{
    // Declared before the handler, which captures it by reference, so it outlives the handler.
    std::string shown;
    // Must be in place before GetData runs, as it takes the message box request, keeps its text
    // and answers IDOK in the user's stead.
    qm::ScopedMessageBoxHandler handler([&](const qm::MessageBoxRequest& request) {
        shown = request.text;
        return IDOK;
    });
    CPlain c;
    // The caller gets null as well as the message, so the pointer still has to be checked.
    EXPECT_EQ(c.GetData(), nullptr);
    EXPECT_EQ(shown, "Error: GetData");
}

TEST(InstOperations, MoveByStaysOnTheGrid)
{
    struct MoveCase {
        int x, y, dx, dy, expectedX, expectedY;
    };
    // Each axis is clamped to 0..1020 on its own: 1000 + 30 stops at 1020 while y goes on to 1015.
    // The large steps show that the sum must be clamped before it is narrowed: 500 - 70000 =
    // -69500 gives 0, but cut to a WORD first it would be 61572 and end at 1020.
    const MoveCase cases[] = {
        {3, 4, 2, 5, 5, 9}, {3, 4, -5, -9, 0, 0}, {1000, 1010, 30, 5, 1020, 1015}, {500, 500, -70000, 70000, 0, 1020},
        {0, 0, 0, 0, 0, 0},
    };
    for (const MoveCase& m : cases) {
        CPlain c;
        c.SetPosition(static_cast<WORD>(m.x), static_cast<WORD>(m.y));
        c.MoveBy(m.dx, m.dy, 0);
        EXPECT_EQ(c.GetX(), m.expectedX) << m.x << " by " << m.dx;
        EXPECT_EQ(c.GetY(), m.expectedY) << m.y << " by " << m.dy;
    }
}

TEST(InstOperations, CursorResourceOfEachKind)
{
    // Kinds 1 to 14 have entries of their own, in no arithmetic order, so they cannot be computed
    // from an offset. Kind 2 answers 0, while kinds outside the range get 5011.
    const std::pair<int, int> cases[] = {
        {1, 5000},  {2, 0},     {3, 5007},  {4, 5012},  {5, 5018},  {6, 5021}, {7, 5008},  {8, 5022},  {9, 5023},
        {10, 5006}, {11, 5005}, {12, 5003}, {13, 5004}, {14, 5019}, {0, 5011}, {15, 5011}, {-1, 5011},
    };
    for (const auto& [kind, resource] : cases)
        EXPECT_EQ(KindToResourceId(kind), resource) << "kind " << kind;
}

TEST(InstOperations, RequiredDllBits)
{
    // Each value is a single bit, twice the one before, so that several requirements can be joined
    // with OR in one DWORD. All nine together make 0x1FF.
    const std::pair<RequiredDll, DWORD> bits[] = {
        {rdOpenCv, 0x001}, {rdPhidgets, 0x002}, {rdDirectInput, 0x004}, {rdVlc, 0x008},  {rdLabJack, 0x010},
        {rdXimea, 0x020},  {rdNetvox, 0x040},   {rdOwlBridge, 0x080},   {rdFtdi, 0x100},
    };
    for (const auto& [bit, value] : bits)
        EXPECT_EQ(static_cast<DWORD>(bit), value);
}

TEST_F(ModelTest, ConstructionTakesConnectorsFromTheSymbol)
{
    CProbe* probe = AddProbe(5, 7);
    // The loop below dereferences four connectors on each side, so a wrong count ends the test
    // here.
    ASSERT_EQ(probe->GetInputCount(), 4);
    ASSERT_EQ(probe->GetOutputCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(probe->GetInput(i)->GetIndex(), i);
        EXPECT_EQ(probe->GetInput(i)->GetType(), ctInt);
        EXPECT_EQ(probe->GetInput(i)->GetXOffset(), 0);
        // Pins sit two grid units apart: 3, 5, 7 and 9.
        EXPECT_EQ(probe->GetInput(i)->GetYOffset(), 2 * (i + 1) + 1);
        EXPECT_EQ(probe->GetOutput(i)->GetXOffset(), 6); // width 8 less 2
    }
    // An index past the end or below 0 answers null.
    EXPECT_EQ(probe->GetInput(4), nullptr);
    EXPECT_EQ(probe->GetInput(-1), nullptr);
    // A pin with a label and no hint: the label becomes the hint.
    EXPECT_EQ(probe->GetInput(0)->GetName(), "");
    EXPECT_EQ(probe->GetInput(0)->GetHint(), "in");
    EXPECT_EQ(probe->GetOutput(0)->GetName(), "out");
    EXPECT_EQ(probe->GetOutput(0)->GetHint(), "the output");
    // Component position plus pin offset: 5 + 6 = 11 and 7 + 3 = 10.
    EXPECT_EQ(probe->GetOutput(0)->GetPos(), CPoint(11, 10));

    // Unknown type: no symbol, no connectors. A module takes none from its symbol either.
    CInstCustom unknownType(777, nullptr, nullptr, 0, 0);
    EXPECT_EQ(unknownType.GetSymbol(), nullptr);
    EXPECT_EQ(unknownType.GetInputCount() + unknownType.GetOutputCount(), 0);
}

TEST_F(ModelTest, IdentityThroughTheParentChain)
{
    // The unique_ptr hands ownership to the root's contents, and the pointer kept here is only
    // borrowed.
    auto* inner = static_cast<CInstCustom*>(root->GetContents().AddComponent(
        std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, root.get(), 0, 0)));
    CProbe* deep = AddProbe(1, 1, inner);
    EXPECT_EQ(deep->GetEngine(), &engine);
    EXPECT_TRUE(deep->IsDescendantOf(inner));
    EXPECT_TRUE(deep->IsDescendantOf(root.get()));
    EXPECT_FALSE(root->IsDescendantOf(inner));
    EXPECT_TRUE(deep->IsAttached());
    EXPECT_FALSE(deep->IsInViewedModule());
    // The same probe answers differently once its module is the viewed one, so the answer follows
    // the engine's current state.
    engine.viewedModule = inner;
    EXPECT_TRUE(deep->IsInViewedModule());
    EXPECT_FALSE(deep->IsEngineClosing());
    engine.closing = true;
    EXPECT_TRUE(deep->IsEngineClosing());
    // Put back so that the rest of the test and the fixture's teardown run with an engine that is
    // not closing.
    engine.closing = false;

    CProbe outside(kProbeType, nullptr, nullptr, 0, 0);
    EXPECT_FALSE(outside.IsAttached());
    // Without engine and parent the answer is true, unlike the other checks on a detached
    // component.
    EXPECT_TRUE(outside.IsInMultiLinkTrigger());
}

TEST_F(ModelTest, RectanglesInGridUnits)
{
    CProbe* probe = AddProbe(5, 7);
    // The argument scales grid units to pixels. Only X is shifted by one unit first; Y is 7 * 2
    // and the size is 8 by 10 units, doubled.
    const RectF rect = probe->GetRect(2.0f);
    EXPECT_FLOAT_EQ(rect.X, 8.0f); // (5 - 1) * 2
    EXPECT_FLOAT_EQ(rect.Y, 14.0f);
    EXPECT_FLOAT_EQ(rect.Width, 16.0f);
    EXPECT_FLOAT_EQ(rect.Height, 20.0f);
    const RectF label = probe->GetLabelRect(PointF(5, 7));
    // The label starts 1.5 units above the given point, 7 - 1.5, and is as wide as the symbol.
    EXPECT_FLOAT_EQ(label.Y, 5.5f);
    EXPECT_FLOAT_EQ(label.Width, 8.0f);

    CProbe noSymbol(777, nullptr, nullptr, 5, 7);
    // Without a symbol there is no size to use, so the rectangle is put far off at -999 and the
    // label falls back to a width of 6.
    EXPECT_FLOAT_EQ(noSymbol.GetRect(2.0f).X, -999.0f);
    EXPECT_FLOAT_EQ(noSymbol.GetLabelRect(PointF(0, 0)).Width, 6.0f);
}

} // namespace
} // namespace qmtest
