// The editor's handle to a component: neutral answers without a component
// or without a module, position order and resizing; and the index paths
// between modules: one position per level, innermost first, followed from
// the last entry to the first.

#include "ModelFixture.h"

#include "model/ModelPreferences.h"
#include "model/ModuleRef.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstModuleGui.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorTypeId.h"
#include "model/RunMode.h"
#include "model/ViewMouseEvent.h"
#include "platform/GdiplusGraphics.h"

#include "../support/ScopedRunMode.h"

namespace {

using namespace qmtest;

// Drives the component handle, CModuleRef, over probes and small nested modules built under the
// fixture's root, and compares its answers with the state of the components themselves. The
// components belong to their module's contents, and a test keeps plain pointers to them and wraps
// these in handles. Small subclasses of the probe and of the module record calls or fix a
// rectangle, so that sizes, events and tooltips can be checked exactly. Tables of cases hold the
// boundary values. The last test needs no root, because it works on the global preferences.
class ModuleRefTest : public ModelTest {
protected:
    // Creates an empty module at (0, 0) and gives it to the contents of the module passed in,
    // which owns it from then on. The cast down holds because the type id asked for is that of
    // CInstCustom.
    CInstCustom* Module(CInstCustom* into)
    {
        return static_cast<CInstCustom*>(
            into->GetContents().AddComponent(into->CreateComponent(CInstCustom::kTypeId, &engine, 0, 0)));
    }
};

TEST_F(ModuleRefTest, PathsLeadThroughModulesToTheirComponents)
{
    // root: [probe a, module m: [probe b, module n: [probe c]]]
    CProbe* a = AddProbe();
    // The order of creation fixes the indexes in the table below. In root the probe a gets 0 and m
    // gets 1; in m the probe b gets 0 and n gets 1; in n the probe c is 0. Another component added
    // in between would shift the paths.
    CInstCustom* m = Module(root.get());
    CProbe* b = AddProbe(0, 0, m);
    CInstCustom* n = Module(m);
    CProbe* c = AddProbe(0, 0, n);
    const CModuleRef start(root.get());
    // The path {0, 1, 1} is read from its end: 1 picks m in root, 1 picks n in m, and 0 picks c in
    // n. In {1, 0, 1, 1} the same three steps reach c, and the remaining 1 fails because a probe
    // has no contents. An empty path takes no step and stays at the start.
    const struct {
        std::vector<int> path;
        CInst* found;
    } cases[] = {
        {{0}, a},
        {{1}, m},
        {{0, 1}, b},
        {{1, 1}, n},
        {{0, 1, 1}, c},
        {{}, root.get()},
        {{2}, nullptr}, // beyond the module's components
        {{-1}, nullptr},
        {{0, 0}, nullptr},       // through a probe, which is no module
        {{1, 0, 1, 1}, nullptr}, // one level deeper than there is
    };
    for (const auto& row : cases) {
        // A fresh handle for each row keeps the component found by one path from showing up in the
        // next, so a failed path must be seen to leave the handle empty, with type id 0.
        CModuleRef found;
        EXPECT_EQ(found.ResolvePath(start, row.path, false), row.found != nullptr)
            << ::testing::PrintToString(row.path);
        EXPECT_EQ(found.GetComponent(), row.found) << ::testing::PrintToString(row.path);
        EXPECT_EQ(found.GetTypeId(), row.found ? row.found->GetTypeId() : 0);
    }
}

// A component that records the size the handle gives it.
class CResizeProbe : public CProbe {
public:
    using CProbe::CProbe;
    void Resize(float width, float height) override { resized = {width, height}; }
    bool CanResize() override { return true; }
    // No resize yields a negative side, so -1 shows that Resize has not been called yet.
    std::pair<float, float> resized{-1, -1};
};

TEST_F(ModuleRefTest, AHandleWithoutAModuleAnswersNeutralValuesAndChangesNothing)
{
    CProbe* probe = AddProbe(3, 4);
    probe->SetLabel("Gain");
    // Two ways to make an empty handle and one handle to a real component that is no module. All
    // three must give the same module answers; they part where the answer comes from the
    // component, such as its label and parent.
    for (const CModuleRef& handle : {CModuleRef(), CModuleRef(nullptr), CModuleRef(probe)}) {
        SCOPED_TRACE(handle.IsEmpty() ? "empty handle" : "probe");
        const bool empty = handle.IsEmpty();
        EXPECT_FALSE(handle.IsModule());
        EXPECT_EQ(handle.GetModule(), nullptr);
        EXPECT_EQ(handle.GetZoom(), 8.0f);
        EXPECT_EQ(handle.GetViewOffset().X, 0.0f);
        EXPECT_EQ(handle.GetViewOffset().Y, 0.0f);
        EXPECT_FALSE(handle.HasGuiComponent());
        EXPECT_FALSE(handle.HasFrontPanelGuis());
        EXPECT_FALSE(handle.HasPropertiesGui());
        EXPECT_FALSE(handle.IsShowingProperties());
        EXPECT_FALSE(handle.IsStreamOnlyModule());
        EXPECT_FALSE(handle.IsScripted());
        EXPECT_FALSE(handle.CanResize());
        EXPECT_FALSE(handle.IsProperty());
        EXPECT_FALSE(handle.IsPropertyOpen());
        EXPECT_FALSE(handle.IsEditBase());
        EXPECT_FALSE(handle.WantsSchematicClicks());
        EXPECT_FALSE(handle.HasError());
        EXPECT_FALSE(handle.GetFlash());
        EXPECT_FALSE(handle.LacksFrontPanel());
        EXPECT_FALSE(handle.IsGuiVisible());
        EXPECT_FALSE(handle.IsFrontPanelActive());
        EXPECT_FALSE(handle.GetPropertiesHold());
        EXPECT_FALSE(handle.IsSyncSuspended());
        EXPECT_EQ(handle.GetGuiOffset(8).X, 0.0f);
        // Both counts start at -1 so that a call which left them untouched would give a sum of -2
        // and fail. The handle must write zeros even when there is nothing to count.
        int components = -1, links = -1;
        handle.CountContents(components, links);
        EXPECT_EQ(components + links, 0);
        if (empty) {
            EXPECT_TRUE(handle.GetEditText().IsEmpty());
            EXPECT_EQ(handle.RemoveFromParent(), nullptr);
            EXPECT_TRUE(handle.DuplicateInPlace().IsEmpty());
            EXPECT_EQ(handle.InitialiseAfterInsert(), nullptr);
            const RectF b = handle.GetBodyViewRect(8);
            EXPECT_EQ(b.X + b.Y + b.Width + b.Height, 0.0f);
            EXPECT_EQ(handle.GetTypeId(), 0);
            EXPECT_TRUE(handle.GetLabel().IsEmpty());
            EXPECT_TRUE(handle.GetDescription().IsEmpty());
            EXPECT_TRUE(handle.GetParent().IsEmpty());
            const RectF r = handle.GetGridRect();
            EXPECT_EQ(r.X + r.Y + r.Width + r.Height, 0.0f);
            const RectF v = handle.GetViewRect(8);
            EXPECT_EQ(v.X + v.Y + v.Width + v.Height, 0.0f);
        } else {
            EXPECT_EQ(handle.GetLabel(), CString("Gain"));
            EXPECT_EQ(handle.GetParent().GetComponent(), root.get());
        }
        // The changes do nothing (and do not crash).
        CModuleRef copy = handle;
        // The loop variable is const, so the changes go through a copy of the handle, which refers
        // to the same component. The reads after them show that the zoom of 3 was not kept and
        // that neither the hold nor the suspension took effect.
        copy.SetZoom(3);
        copy.SetViewOffset(PointF(5, 5));
        copy.ResizeTo(4, 4);
        copy.ResizeBy(1, 1);
        copy.MoveBy(0, 0, 0);
        copy.ShowFrontPanel();
        copy.ShowProperties();
        copy.ApplyEdit();
        copy.ToggleProperties();
        copy.SetFrontPanelActive(true);
        copy.SetPropertiesHold(true);
        copy.SuspendSyncUpdates();
        copy.RefreshPorts();
        EXPECT_EQ(copy.GetZoom(), 8.0f);
        EXPECT_FALSE(copy.GetPropertiesHold());
        EXPECT_FALSE(copy.IsSyncSuspended());
    }
    EXPECT_TRUE(CModuleRef(root.get()).GetParent().IsEmpty()) << "the root has no parent";
}

TEST_F(ModuleRefTest, AModulesZoomIsAtLeastOneAndEqualityIgnoresTheFlash)
{
    // The zoom is raised to 1 when it is set, not when it is used: 0.5 and -3 both read back as 1,
    // while 2.5 passes unchanged. Fractions above the limit are not rounded.
    CModuleRef module(Module(root.get()));
    const struct {
        float set;
        float stored;
    } cases[] = {{0.5f, 1.0f}, {-3.0f, 1.0f}, {2.5f, 2.5f}, {12.0f, 12.0f}};
    for (const auto& row : cases) {
        module.SetZoom(row.set);
        EXPECT_EQ(module.GetZoom(), row.stored) << row.set;
    }
    // The flash is set on a copy, which still equals the handle it came from. Code that looks a
    // component up by comparing handles therefore finds it whether or not it is flashing.
    CModuleRef flashed = module;
    flashed.SetFlash(true);
    EXPECT_TRUE(flashed == module);
    EXPECT_FALSE(flashed == CModuleRef());
}

TEST_F(ModuleRefTest, PositionOrderComparesLeftEdgesThenTopEdges)
{
    // The pair a and b share a place, c differs from them in the top edge alone, and d has the
    // smaller left edge but the larger top edge. The comparison must be false both ways for equal
    // places, as a sort requires of its ordering.
    CModuleRef a(AddProbe(10, 20)), b(AddProbe(10, 20)), c(AddProbe(10, 21)), d(AddProbe(9, 40));
    EXPECT_FALSE(a.IsBefore(b)) << "equal places are not before each other";
    EXPECT_FALSE(b.IsBefore(a));
    EXPECT_TRUE(a.IsBefore(c));
    EXPECT_FALSE(c.IsBefore(a));
    EXPECT_TRUE(d.IsBefore(a)) << "a smaller left edge wins over a larger top edge";
}

TEST_F(ModuleRefTest, ResizingKeepsEachSideAtLeastTwoGridUnits)
{
    auto* probe = static_cast<CResizeProbe*>(
        root->GetContents().AddComponent(std::make_unique<CResizeProbe>(kProbeType, &engine, root.get(), 0, 0)));
    CModuleRef handle(probe);
    // The rectangle can be read once for the whole table, because the probe merely records the
    // size it is given and does not take it on. Each row thus starts from the same width and
    // height instead of building on the row before.
    const RectF grid = handle.GetGridRect();
    // The changes count in whole grid units: 2.5 adds 3, -0.5 takes away 1 and 1.4 adds 1. The
    // lower limit of 2 is applied after that, which is why -10 in both directions ends at 2 by 2.
    const struct {
        float dx, dy;
        float width, height;
    } cases[] = {
        {-10, -10, 2, 2},
        {0, 0, std::max(grid.Width, 2.0f), std::max(grid.Height, 2.0f)},
        {2.5f, -0.5f, grid.Width + 3, std::max(grid.Height - 1, 2.0f)}, // halves away from zero
        {40, 1.4f, grid.Width + 40, grid.Height + 1},
    };
    for (const auto& row : cases) {
        handle.ResizeBy(row.dx, row.dy);
        EXPECT_EQ(probe->resized.first, row.width) << row.dx;
        EXPECT_EQ(probe->resized.second, row.height) << row.dy;
    }
    // The limit works on each side by itself. The width of 1 is raised to 2, while the height of 7
    // stays as it was asked for.
    handle.ResizeTo(1, 7);
    EXPECT_EQ(probe->resized, std::make_pair(2.0f, 7.0f));
}

TEST_F(ModuleRefTest, TheResizeHandleAndThePropertiesButtonAreSquaresAtTheBottomRightCorner)
{
    auto* probe = static_cast<CResizeProbe*>(
        root->GetContents().AddComponent(std::make_unique<CResizeProbe>(kProbeType, &engine, root.get(), 10, 20)));
    CModuleRef handle(probe);
    const RectF r = handle.GetViewRect(8);
    const float right = r.X + r.Width, bottom = r.Y + r.Height;
    // Zoom 8: the handle spans [right - 8, right + 1) x [bottom - 8, bottom + 1).
    const struct {
        float dx, dy; // from the bottom-right corner
        bool hit;
    } cases[] = {
        {-8, -8, true}, {0, 0, true},        {0.99f, 0.99f, true}, {1, 0, false},
        {0, 1, false},  {-8.01f, -4, false}, {-4, -8.01f, false},  {-1, -1, true},
    };
    for (const auto& row : cases)
        EXPECT_EQ(handle.HitTestResizeHandle(PointF(right + row.dx, bottom + row.dy), 8), row.hit)
            << row.dx << "," << row.dy;
    EXPECT_FALSE(CModuleRef(AddProbe()).HitTestResizeHandle(PointF(right, bottom), 8)) << "not resizable";
    EXPECT_FALSE(CModuleRef().HitTestResizeHandle(PointF(0, 0), 8));
    // Without a properties panel there is no button.
    CModuleRef module(Module(root.get()));
    const RectF m = module.GetViewRect(8);
    EXPECT_FALSE(module.HitTestPropertiesButton(PointF(m.X + m.Width - 20, m.Y + m.Height - 4), 8));
    EXPECT_FALSE(handle.HitTestPropertiesButton(PointF(right - 20, bottom - 4), 8));
}

// A module whose type has a name and that may be marked superseded.
class CNamedModule : public CInstCustom {
public:
    // The type id and the position are fixed here, so a test supplies just the engine and the
    // parent. The overrides give the tooltip known words in place of those of a real type.
    CNamedModule(IModelEngine* engine, CInstCustom* parent) : CInstCustom(CInstCustom::kTypeId, engine, parent, 0, 0) {}
    CString GetName() override { return "Module"; }
    CString GetDescription() override { return "A container"; }
    bool IsSuperseded() override { return superseded; }
    bool superseded = false;
};

// A module-help component: its text arrives on a String input.
class CHelpPart : public CInst {
public:
    CHelpPart(CInstCustom* parent) : CInst(170, nullptr, parent, 1, 1)
    {
        // The input is typed as String right after it is added, before a test links anything to
        // it. The source output in the tooltip test is given the same type.
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 0))->SetType(ctString);
    }
};

TEST_F(ModuleRefTest, TooltipsComposeTitleHelpSupersededNoteAndErrorWarning)
{
    // The texts are compared whole, line feeds included, so a change to the wording of the
    // tooltips has to be made here as well. The warning begins with its own line feed because it
    // is appended to whatever stands before it.
    const CString module =
        "Module component - these are built from low-level primitives and other modules. Double-click to go inside";
    const CString superseded =
        "SUPERCEDED\nThis component is either no longer supported or has been replaced by an updated version.";
    const CString warning = "\nWARNING: module contains one or more errors. Navigate inside and look for any Ruby "
                            "components with errors, infinite loops (dotted red links) or sub modules which themselves "
                            "show an error";
    const auto make = [this] {
        return static_cast<CNamedModule*>(
            root->GetContents().AddComponent(std::make_unique<CNamedModule>(&engine, root.get())));
    };

    // With nothing inside, the second line is the component's own description. The title is the
    // type's name until a label is set, and then the label takes its place.
    CNamedModule* empty = make();
    EXPECT_EQ(CModuleRef(empty).GetTooltipText(), CString("Module\nA container")) << "no contents, no label";
    empty->SetLabel("Mixer");
    EXPECT_EQ(CModuleRef(empty).GetTooltipText(), CString("Mixer\nA container"));

    CNamedModule* filled = make();
    // One component inside is enough to replace the description by the general text about modules.
    AddProbe(2, 2, filled);
    EXPECT_EQ(CModuleRef(filled).GetTooltipText(), "Module\n" + module) << "unlabelled, with contents";

    // The help component's text (backslash-n a line feed) is the whole tip.
    CNamedModule* helped = make();
    helped->SetLabel("Mixer");
    CProbe* source = AddProbe(0, 0, helped);
    source->GetOutput(0)->SetType(ctString);
    // The doubled backslash puts a backslash and the letter n into the string, not a line feed.
    // The tooltip turns the pair into a real line feed, and takes its first line from this text
    // rather than adding a title above it.
    source->answers[0].s = "Mixer\\nTwo inputs";
    CInst* help = helped->GetContents().AddComponent(std::make_unique<CHelpPart>(helped));
    Connect(source, 0, help, 0, helped);
    EXPECT_EQ(CModuleRef(helped).GetTooltipText(), CString("Mixer\nTwo inputs"));

    // The module still has its contents, yet the superseded note replaces the general text instead
    // of joining it. The title stays in front and the error warning comes last, so the two flags
    // can be tested in one string.
    filled->superseded = true;
    filled->SetErrorState();
    EXPECT_EQ(CModuleRef(filled).GetTooltipText(), "Module\n" + superseded + warning);
    EXPECT_TRUE(CModuleRef().GetTooltipText().IsEmpty());
}

// A resizable component 6 x 3 grid units at (10, 5).
class CBoxProbe : public CResizeProbe {
public:
    using CResizeProbe::CResizeProbe;
    // The rectangle ignores the position passed to the constructor and scales with the zoom alone,
    // which makes the edges in the next test exact: 10 * 8 = 80 and 6 * 8 = 48, so the right edge
    // is at 128.
    RectF GetRect(float zoom) override { return RectF(10 * zoom, 5 * zoom, 6 * zoom, 3 * zoom); }
};

TEST_F(ModuleRefTest, AtZoom8TheResizeHandleOfABoxAt80By40LiesAt120By56)
{
    const CModuleRef handle(
        root->GetContents().AddComponent(std::make_unique<CBoxProbe>(kProbeType, &engine, root.get(), 10, 5)));
    // View rectangle (80, 40, 48, 24): the handle is x in [120, 129), y in [56, 65).
    const struct {
        // The right edge 128 gives the range from 128 - 8 = 120 up to 128 + 1 = 129, and the
        // bottom edge 64 gives 56 up to 65. The misses lie on or just outside one limit while the
        // other coordinate is inside.
        float x, y;
        bool hit;
    } cases[] = {{120, 56, true}, {128.9f, 64.9f, true}, {129, 60, false}, {119.9f, 60, false}, {124, 65, false}};
    for (const auto& row : cases)
        EXPECT_EQ(handle.HitTestResizeHandle(PointF(row.x, row.y), 8), row.hit) << row.x << "," << row.y;
}

// Records the events it is handed and takes the wheel.
class CClickProbe : public CProbe {
public:
    using CProbe::CProbe;
    void OnItemClick(CViewMouseEvent& event) override
    {
        // The event is copied before the handled flag is set, so the list holds it as it arrived.
        // The flag set on the caller's event is what SendMouseEvent reports, here true for the
        // wheel alone.
        events.push_back(event);
        event.m_handled = event.m_kind == CViewMouseEvent::wheel;
    }
    std::vector<CViewMouseEvent> events;
};

TEST_F(ModuleRefTest, MouseEventsReachTheComponentInGridUnitsOfTheSchematic)
{
    auto* probe = static_cast<CClickProbe*>(
        root->GetContents().AddComponent(std::make_unique<CClickProbe>(kProbeType, &engine, root.get(), 10, 20)));
    const CModuleRef handle(probe);
    const std::vector<CString> files{"a.wav", "b.wav"};
    EXPECT_FALSE(handle.SendMouseEvent(CViewMouseEvent::leftPressed, PointF(56, 32), 8, 0.5f, files));
    EXPECT_TRUE(handle.SendMouseEvent(CViewMouseEvent::wheel, PointF(40, 24), 8, 0.5f, files));
    EXPECT_FALSE(handle.SendMouseEvent(CViewMouseEvent::filesDropped, PointF(4, 6), 2, 0.5f, files));
    ASSERT_EQ(probe->events.size(), 3u);
    // View points are divided by the zoom: (56, 32) at zoom 8 arrives as (7, 4), and (4, 6) at
    // zoom 2 as (2, 3). The probe's place at (10, 20) is not subtracted. The wheel amount and the
    // files are passed to each call but arrive just with their own kind of event. The kinds are
    // plain numbers, which pins the values of the constants.
    const struct {
        int kind;
        float x, y, zoom, wheel;
        std::size_t files;
    } expected[] = {{0, 7, 4, 8, 0, 0}, {9, 5, 3, 8, 0.5f, 0}, {13, 2, 3, 2, 0, 2}};
    for (std::size_t i = 0; i < 3; ++i) {
        const CViewMouseEvent& e = probe->events[i];
        EXPECT_EQ(e.m_kind, expected[i].kind);
        EXPECT_EQ(e.m_point.X, expected[i].x);
        EXPECT_EQ(e.m_point.Y, expected[i].y);
        EXPECT_EQ(e.m_zoom, expected[i].zoom);
        EXPECT_EQ(e.m_wheel, expected[i].wheel);
        EXPECT_EQ(e.m_droppedFiles.size(), expected[i].files);
    }
    EXPECT_FALSE(CModuleRef().SendMouseEvent(CViewMouseEvent::wheel, PointF(0, 0), 8, 1));
}

TEST_F(ModuleRefTest, TheLabelRectangleWidensAroundItsCentreForALongLabel)
{
    // The bitmap serves to obtain a graphics object for measuring text, so its small size does not
    // matter.
    Gdiplus::Bitmap image(8, 8, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(&image);
    CProbe* probe = AddProbe(10, 20);
    const CModuleRef handle(probe);
    // The label area is in grid units, hence the factor of 8 in the comparisons with the view
    // rectangle below.
    const RectF area = probe->GetLabelRect(PointF(10, 20));
    const RectF plain = handle.GetLabelViewRect(g, 8);
    EXPECT_FLOAT_EQ(plain.X, area.X * 8);
    EXPECT_FLOAT_EQ(plain.Width, area.Width * 8);
    ASSERT_GT(plain.Height, 0.0f);
    // Its height is 1.4 times the font's line, of which 0.3 lies above the area.
    EXPECT_NEAR(area.Y * 8 - plain.Y, 0.3f * plain.Height / 1.4f, 1e-3f);

    probe->SetLabel("A label far longer than the label area of a small component");
    const RectF wide = handle.GetLabelViewRect(g, 8);
    EXPECT_GT(wide.Width, plain.Width);
    EXPECT_FLOAT_EQ(wide.Height, plain.Height);
    // The text (width + 0.6 of its height) spreads by half its excess to each side.
    const float centre = plain.X + plain.Width / 2, text = wide.Width - 0.6f * plain.Height / 1.4f;
    // The centring applies to the text without the extra 0.6 of a line, so that margin falls on
    // the right. With a line of 10, a text of 200 and a centre of 100, the rectangle starts at 0
    // and is 206 wide.
    EXPECT_NEAR(wide.X, centre - text / 2, 0.01f);

    ScopedRunMode editor(0);
    const PointF inside(wide.X + 1, wide.Y + 1);
    EXPECT_TRUE(handle.HitTestLabel(g, inside, 8));
    EXPECT_FALSE(handle.HitTestLabel(g, PointF(wide.X + wide.Width, wide.Y + 1), 8)) << "right edge exclusive";
    // This second mode is set while the first object is still alive and holds until the end of the
    // test. The point is the one that hit in mode 0, so the changed answer comes from the mode and
    // not from the place.
    ScopedRunMode plugin(2);
    EXPECT_FALSE(handle.HitTestLabel(g, inside, 8)) << "outside the editor";
    EXPECT_FALSE(handle.IsPointInGui(inside, 8));
    const RectF none = CModuleRef().GetLabelViewRect(g, 8);
    EXPECT_EQ(none.X + none.Y + none.Width + none.Height, 0.0f);
}

} // namespace

namespace {

using namespace qmtest;

// The label edit of a module port joins its label and the name its module
// shows with the separator; "<0>" stands for a name left empty on purpose.
// Any other component takes the whole text as its label.
TEST_F(ModuleRefTest, ThePortsLabelEditJoinsItsTwoTextsWithTheSeparator)
{
    CInstCustom* m = Module(root.get());
    CInst* in = m->GetContents().AddComponent(CInstAllIn::Create(CInstAllIn::kTypeId, &engine, m, 2, 2));
    CInst* out = m->GetContents().AddComponent(CInstAllOut::Create(CInstAllOut::kTypeId, &engine, m, 20, 2));
    CProbe* plain = AddProbe(3, 4, m);
    // The text is split at the first separator, so a further one stays in the second part. A
    // separator with nothing after it stores "<0>", whereas no separator stores an empty text;
    // this difference lets the edit show "Gain\\n" again in one case and "Gain" in the other.
    const struct {
        const char* text;
        const char* label;
        const char* second; // the port's; the plain component keeps none
        const char* back;   // what the edit shows afterwards
    } rows[] = {
        {"Gain\\nLevel", "Gain", "Level", "Gain\\nLevel"},
        {"Gain\\n", "Gain", "<0>", "Gain\\n"},
        {"Gain", "Gain", "", "Gain"},
        {"\\nLevel", "", "Level", "\\nLevel"},
        {"Gain\\nLevel\\nMore", "Gain", "Level\\nMore", "Gain\\nLevel\\nMore"},
    };
    // The rows run on the same port one after another, so each must overwrite what the last one
    // stored. The plain "Gain" comes after "<0>" and has to clear it.
    for (CInst* port : {in, out}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(port == in ? "input port, " : "output port, ") + row.text);
            const CModuleRef handle(port);
            handle.SetEditText(row.text);
            EXPECT_EQ(port->GetLabel(), CString(row.label));
            // The pointer goes down to the concrete port class first and converts from there to
            // CModulePortState. The first branch names that base explicitly because both branches
            // of the conditional need a common type.
            const CModulePortState* state = port == in ? static_cast<CModulePortState*>(static_cast<CInstAllIn*>(port))
                                                       : static_cast<CInstAllOut*>(port);
            EXPECT_EQ(state->GetPortText(), CString(row.second));
            EXPECT_EQ(handle.GetEditText(), CString(row.back));
        }
    }
    CModuleRef(plain).SetEditText("Gain\\nLevel");
    EXPECT_EQ(plain->GetLabel(), CString("Gain\\nLevel")) << "only a port splits the text";
    EXPECT_EQ(CModuleRef(plain).GetEditText(), CString("Gain\\nLevel"));
}

// A module's body, the panel offset, the hold flag and the shown-in-parent
// flag of its first front panel, and whether it shows a panel at all.
TEST_F(ModuleRefTest, AModulesPanelStateIsReadAndSetThroughItsHandle)
{
    CInstCustom* m = Module(root.get());
    m->SetSize(10, 6);
    const CModuleRef handle(m);
    EXPECT_TRUE(handle.LacksFrontPanel()) << "a box shows no panel";
    EXPECT_FALSE(handle.IsFrontPanelActive());
    const RectF box = handle.GetViewRect(8), boxBody = handle.GetBodyViewRect(8);
    // This is the reference for the panel case further down: body and view have equal widths as
    // long as the module contains no front panel.
    EXPECT_EQ(boxBody.Width, box.Width) << "no panel, no frame";
    EXPECT_EQ(handle.GetGuiOffset(8).X, 16.0f);
    EXPECT_EQ(handle.GetGuiOffset(8).Y, 0.0f);

    auto* panel = static_cast<CInstModuleGui*>(
        m->GetContents().AddComponent(CInstModuleGui::Create(CInstModuleGui::kFrontPanelTypeId, &engine, m, 2, 2)));
    // Adding the panel to the contents is enough to make it the module's current one; no further
    // call is needed. The checks below depend on this, so the test stops here if it fails.
    ASSERT_EQ(m->GetCurrentGui(), panel);
    EXPECT_FALSE(handle.LacksFrontPanel());
    EXPECT_TRUE(handle.IsGuiVisible());
    const RectF view = handle.GetViewRect(8), body = handle.GetBodyViewRect(8);
    EXPECT_EQ(body.X, view.X);
    // At zoom 8 the frame takes 3 grid units from the width and 1 from the height. A view 100 wide
    // would leave a body of 76. The left edge does not move, so the lost width is all on the
    // right.
    EXPECT_EQ(body.Width, view.Width - 24);
    EXPECT_EQ(body.Height, view.Height - 8);

    EXPECT_TRUE(handle.IsFrontPanelActive()) << "a new front panel shows in its parent's";
    // The handle keeps no flag of its own for this. It switches the enabled state of the panel
    // inside the module, which is why the panel is asked as well as the handle.
    handle.SetFrontPanelActive(false);
    EXPECT_FALSE(panel->IsEnabled());
    EXPECT_FALSE(handle.IsFrontPanelActive());

    handle.SetPropertiesHold(true);
    EXPECT_TRUE(m->m_propertiesPinned);
    EXPECT_TRUE(handle.GetPropertiesHold());
    // The suspension is stored in the module, not in the handle, and lasts until it is resumed. A
    // caller that suspends through one handle must therefore see to the matching call.
    handle.SuspendSyncUpdates();
    EXPECT_TRUE(m->m_syncMarkSuppressed);
    handle.ResumeSyncUpdates();
    EXPECT_FALSE(handle.IsSyncSuspended());
}

// The counts of a module's tree: components at every depth and the links
// of every module.
TEST_F(ModuleRefTest, AModulesContentsAreCountedThroughItsTree)
{
    CInstCustom* m = Module(root.get());
    CInstCustom* n = Module(m);
    CProbe* a = AddProbe(2, 2, m);
    CProbe* b = AddProbe(20, 2, m);
    CProbe* c = AddProbe(2, 2, n);
    CProbe* d = AddProbe(20, 2, n);
    // The links are spread over two levels, one in m and two in n, so a count that stopped at the
    // first level would give 1 instead of 3.
    Connect(a, 0, b, 0, m);
    Connect(c, 0, d, 0, n);
    Connect(c, 1, d, 1, n);
    int components = 0, links = 0;
    // The module asked is not counted itself; the nested module n is, together with what it
    // contains.
    CModuleRef(m).CountContents(components, links);
    EXPECT_EQ(components, 5) << "n and its two, a and b";
    EXPECT_EQ(links, 3);
}

// Taken out, a component leaves its module's contents with its links held;
// put back, it stands at its old index with them again. A copy in place
// joins the same module.
TEST_F(ModuleRefTest, AComponentTakenOutComesBackToItsPlaceWithItsLinks)
{
    CProbe* a = AddProbe(2, 2);
    CProbe* b = AddProbe(20, 2);
    CProbe* c = AddProbe(40, 2);
    Connect(a, 0, b, 0);
    Connect(b, 0, c, 0);
    CModuleContents& contents = root->GetContents();
    // The component's ownership passes to the caller, and b stays valid as a plain pointer while
    // the result is held. Both links end at b, so taking it out empties the link list although a
    // and c remain.
    std::unique_ptr<CInst> taken = CModuleRef(b).RemoveFromParent();
    ASSERT_EQ(taken.get(), b);
    EXPECT_FALSE(contents.Contains(b));
    EXPECT_EQ(contents.GetLinkCount(), 0);
    const CModuleRef back = CModuleRef::ReinsertIntoParent(std::move(taken));
    EXPECT_EQ(back.GetComponent(), b);
    // A component merely appended would stand at 2, behind c. Paths between modules are made of
    // such indexes, so the old place matters.
    EXPECT_EQ(contents.GetComponent(1), b) << "at the index it had";
    EXPECT_EQ(contents.GetLinkCount(), 2);
    EXPECT_TRUE(CModuleRef::ReinsertIntoParent(nullptr).IsEmpty());

    const CModuleRef copy = CModuleRef(a).DuplicateInPlace();
    ASSERT_FALSE(copy.IsEmpty());
    EXPECT_NE(copy.GetComponent(), a);
    EXPECT_TRUE(contents.Contains(copy.GetComponent()));
    EXPECT_EQ(copy.GetComponent()->GetTypeId(), a->GetTypeId());

    // The component removed is handed straight on to be deleted, so c must not be used afterwards.
    // The three probes and the copy made four components, which leaves three.
    CModuleRef::DeleteComponent(CModuleRef(c).RemoveFromParent());
    EXPECT_EQ(contents.GetComponentCount(), 3);
}

// Every model preference that is set is read back as set.
TEST(ModelPreferencesTest, EveryValueSetIsReadBack)
{
    // The preferences are shared by the whole process, so the old ones are kept and put back right
    // after the read, before the checks. Later tests then see the settings they expect even if a
    // check here fails.
    const ModelPreferences before = GetModelPreferences();
    const ModelPreferences changed{.displayExactFloats = true,
                                   .savePositionsAsBytes = true,
                                   .triggerLimitMode = 1,
                                   .defaultZoom = 12.0f,
                                   .linkCurvature = 0.25f,
                                   .linksOnTop = true,
                                   .autoCloseProperties = false};
    SetModelPreferences(changed);
    const ModelPreferences read = GetModelPreferences();
    SetModelPreferences(before);
    EXPECT_TRUE(read.displayExactFloats);
    EXPECT_TRUE(read.savePositionsAsBytes);
    EXPECT_EQ(read.triggerLimitMode, 1);
    EXPECT_EQ(read.defaultZoom, 12.0f);
    EXPECT_EQ(read.linkCurvature, 0.25f);
    EXPECT_TRUE(read.linksOnTop);
    EXPECT_FALSE(read.autoCloseProperties);
}

} // namespace
