// Module GUI ports and the hidden port sets: panel geometry, the GUI port's
// saved data by version, the port-set records inside the module record,
// switching sets off and on, and the view channel through the sets.

#include "../support/FakeModelEngine.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllIn.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "model/InstWirelessIn.h"
#include "model/InstWirelessOut.h"
#include "model/Link.h"
#include "model/ModuleGuiPorts.h"
#include "model/RunMode.h"
#include "model/ViewMouseEvent.h"
#include "platform/GdiplusPen.h"
#include "platform/GdiplusGraphics.h"
#include "platform/GdiplusImage.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Window.h"

#include <gtest/gtest.h>
#include "../support/ArchiveBytes.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

Bytes Saved(const std::function<void(CArchive&)>& save)
{
    return qmtest::SavedBytes(save);
}

void Load(Bytes bytes, const std::function<void(CArchive&)>& load)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    load(ar);
}

// A component whose one output answers a fixed Boolean.
class CBooleanSource : public CInst {
public:
    CBooleanSource(CInstCustom* parent, bool value) : CInst(777, nullptr, parent, 0, 0), m_value(value)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctBoolean);
    }
    bool R2L_GetBoolean(int, short) override { return m_value; }

private:
    bool m_value;
};

// A view at the bottom of a panel: fills a bar one unit high from panel x
// -1 to 9 in red and records where the mouse events arrive.
class CRecordingView : public CInst {
public:
    explicit CRecordingView(CInstCustom* parent) : CInst(778, nullptr, parent, 0, 0)
    {
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 0))->SetType(ctView);
    }
    void L2R_Draw(int, Gdiplus::Graphics& g, float x, float y, float zoom, short, const RectF*) override
    {
        const Gdiplus::SolidBrush red(Gdiplus::Color(255, 255, 0, 0));
        g.FillRectangle(&red, RectF(-zoom - x, -y, 10 * zoom, zoom));
        ++draws;
    }
    void L2R_MouseEvent(int, CViewMouseEvent& event, short) override
    {
        events.push_back({event.m_kind, event.m_point});
    }
    void L2R_ViewAreaChanged(int, short) override { ++areaChanges; }
    int draws = 0;
    int areaChanges = 0;

    struct Event {
        int kind;
        PointF point;
    };
    std::vector<Event> events;
};

// The GUI port's saved data, written by hand.
struct GuiData {
    float panelX = 0, panelY = 0, width = 6, height = 3;
    BYTE anchor = 0;
    RectF anchorArea{};
    BYTE edges = 0x0F;
    RectF area{};
    BYTE enabled = 1;
};

void WriteGuiData(CArchive& ar, const GuiData& d, WORD version)
{
    ar << d.panelX << d.panelY;
    if (version < 155) {
        ar << static_cast<int>(d.width) << static_cast<int>(d.height);
    } else {
        ar << d.width << d.height << d.anchor;
        if (d.anchor & 0x10)
            ar << d.anchorArea.X << d.anchorArea.Y << d.anchorArea.Width << d.anchorArea.Height;
    }
    ar << d.edges;
    if ((d.edges & 0x0F) != 0x0F)
        ar << d.area.X << d.area.Y << d.area.Width << d.area.Height;
    ar << d.enabled;
}

// The transmitter's data of a port set: View, no flags, these receiver paths.
void WriteTransmitterData(CArchive& ar, const std::vector<std::vector<int>>& paths)
{
    ar << static_cast<int>(ctView) << BYTE{0} << static_cast<int>(paths.size());
    for (const auto& path : paths) {
        ar << static_cast<int>(path.size());
        for (int entry : path)
            ar << entry;
    }
}

struct SetRecord {
    WORD version = 160;
    BYTE guiMode = 254;
    bool front = true;
    GuiData frontGui{};
    short order = 20000;
    std::vector<std::vector<int>> paths{};
    bool properties = false;
    GuiData propertiesGui{.width = 20, .height = 8};
    BYTE shiftX = 0, shiftY = 0;
    BYTE initialise = 0;
};

// A module record without components, behind its type id.
Bytes ModuleRecord(const SetRecord& r)
{
    return Saved([&](CArchive& ar) {
        ar << short{1} << 8.0f << 0.0f << 0.0f << CString("panel");
        if (r.version < 121)
            ar << BYTE{0} << BYTE{0};
        else
            ar << WORD{0} << WORD{0};
        ar << BYTE{0} << short{0}; // no components, no links
        ar << 6 << 3 << BYTE{0} << r.guiMode << static_cast<BYTE>(r.front);
        if (r.front) {
            WriteGuiData(ar, r.frontGui, r.version);
            if (r.version >= 61)
                ar << r.order;
            if (r.version >= 101)
                WriteTransmitterData(ar, r.paths);
        }
        ar << static_cast<BYTE>(r.properties);
        if (r.properties) {
            WriteGuiData(ar, r.propertiesGui, r.version);
            if (r.version >= 101)
                WriteTransmitterData(ar, {});
        }
        ar << BYTE{0}; // view flags
        if (r.properties && (r.guiMode == 1 || r.guiMode == 3))
            ar << r.shiftX << r.shiftY;
        if (r.version >= 101)
            ar << r.initialise;
    });
}

class ModuleGuiTest : public ::testing::Test {
protected:
    CInstCustom* Module(CInstCustom* into, int x = 20, int y = 20)
    {
        return static_cast<CInstCustom*>(
            into->GetContents().AddComponent(into->CreateComponent(CInstCustom::kTypeId, &engine, x, y)));
    }
    // A module read from a record that starts with its type id, while the
    // engine loads a schematic (as the loader reads files).
    std::unique_ptr<CInstCustom> Read(const Bytes& bytes, WORD version, bool loading = true)
    {
        auto module = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
        engine.SetLoading(loading);
        Load(bytes, [&](CArchive& ar) {
            short typeId;
            ar >> typeId;
            module->Load(ar, version);
        });
        engine.SetLoading(false);
        return module;
    }
    static Bytes Record(CInstCustom& module)
    {
        return Saved([&](CArchive& ar) { module.Save(ar); });
    }

    // top holds a front panel whose view goes into child's View input; the
    // child's front panel sits at (3, 2) in top's panel and shows the view.
    struct TwoLevelPanels {
        CInstCustom* top;
        CInstModuleGui* outer;
        CInstCustom* child;
        CInstModuleGui* inner;
        CRecordingView* view;
        CLink* viewLink;
    };
    TwoLevelPanels BuildTwoLevelPanels()
    {
        CInstCustom* top = Module(root.get(), 20, 20);
        auto* outer = static_cast<CInstModuleGui*>(
            top->GetContents().AddComponent(top->CreateComponent(CInstModuleGui::kFrontPanelTypeId, &engine, 2, 2)));
        outer->SetBodySize(20, 14);
        outer->FitToModule();
        CInstCustom* child = Module(top, 8, 8);
        auto* port = static_cast<CInstAllIn*>(
            child->GetContents().AddComponent(child->CreateComponent(CInstAllIn::kTypeId, &engine, 2, 2)));
        port->GetOutput(0)->SetType(ctView);
        auto* inner = static_cast<CInstModuleGui*>(child->GetContents().AddComponent(
            child->CreateComponent(CInstModuleGui::kFrontPanelTypeId, &engine, 6, 2)));
        inner->SetBodySize(10, 6);
        inner->FitToModule();
        inner->SetPanelPosition(3, 2);
        auto* view =
            static_cast<CRecordingView*>(child->GetContents().AddComponent(std::make_unique<CRecordingView>(child)));
        auto connect = [](CInstCustom* in, CConnectorOut* from, CConnectorIn* to) {
            auto* link = new CLink(in);
            link->SetFrom(from);
            link->SetTo(to);
            in->GetContents().AddLink(link);
            return link;
        };
        connect(top, outer->GetOutput(0), child->GetInput(0));
        connect(child, port->GetOutput(0), inner->GetInput(0));
        CLink* viewLink = connect(child, inner->GetOutput(0), view->GetInput(0));
        return {top, outer, child, inner, view, viewLink};
    }

    qmtest::FakeModelEngine engine;
    std::unique_ptr<CInstCustom> root = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
};

} // namespace

TEST_F(ModuleGuiTest, NewPortsAndTheBodyRectangleRules)
{
    CInstModuleGui front(CInstModuleGui::kFrontPanelTypeId, nullptr, nullptr, 0, 0);
    EXPECT_EQ(front.GetBodyWidth(), 6.0f);
    EXPECT_EQ(front.GetBodyHeight(), 3.0f);
    EXPECT_EQ(front.GetEdgeFlags(), CInstModuleGui::efAll);
    EXPECT_FALSE(front.IsPropertiesPanel());
    CInstModuleGui properties(CInstModuleGui::kPropertiesTypeId, nullptr, nullptr, 0, 0);
    EXPECT_EQ(properties.GetBodyWidth(), 20.0f);
    EXPECT_EQ(properties.GetBodyHeight(), 8.0f);
    EXPECT_TRUE(properties.IsPropertiesPanel());
    EXPECT_TRUE(properties.HasTitleFrame());

    const struct {
        bool title;
        RectF asked;
        RectF expected;
        BYTE edges;
    } cases[] = {
        // 6 x 3 body: with a frame the panel may use (1..3, 1..2), without (-1..5, 0..3).
        {true, {0.4f, 0.6f, 10.5f, 3.5f}, {1, 1, 2, 1}, 0x0F},
        {false, {0.4f, 0.6f, 10.5f, 3.5f}, {-1, 0, 6, 3}, 0x0F},
        {false, {1.0f, 1.0f, 2.0f, 1.0f}, {1, 1, 2, 1}, 0x00},
        {true, {2.5f, 1.0f, 1.0f, 1.0f}, {2, 1, 1, 1}, 0x0E}, // 2.5 rounds to even
    };
    for (const auto& c : cases) {
        CInstModuleGui gui(CInstModuleGui::kFrontPanelTypeId, nullptr, nullptr, 0, 0);
        CBooleanSource noFrame(nullptr, true);
        CInstCustom module(CInstCustom::kTypeId, nullptr, nullptr, 0, 0);
        CLink* link = nullptr;
        if (!c.title) {
            link = new CLink(&module);
            link->SetFrom(noFrame.GetOutput(0));
            link->SetTo(gui.GetInput(2));
        }
        EXPECT_EQ(gui.HasTitleFrame(), c.title);
        gui.SetArea(c.asked.X, c.asked.Y, c.asked.Width, c.asked.Height, true);
        const RectF area = gui.GetArea();
        EXPECT_EQ(area.X, c.expected.X) << c.asked.X << " title " << c.title;
        EXPECT_EQ(area.Y, c.expected.Y);
        EXPECT_EQ(area.Width, c.expected.Width);
        EXPECT_EQ(area.Height, c.expected.Height);
        EXPECT_EQ(gui.GetEdgeFlags(), c.edges);
        if (link)
            link->Delete();
    }
}

// A component that records the Float values its two inputs are triggered
// with, as (input, value) in arrival order.
class CFloatRecorder : public CInst {
public:
    explicit CFloatRecorder(CInstCustom* parent) : CInst(779, nullptr, parent, 0, 0)
    {
        for (short i = 0; i < 2; ++i)
            AddInput(std::make_unique<CConnectorIn>(this, i, 0, 0))->SetType(ctFloat);
    }
    void L2R_TriggerId(int id, short index) override { values.emplace_back(index, GetInput(index)->GetFloat(id)); }
    std::vector<std::pair<int, float>> values;
};

// The superseded front panel port reports its size on outputs 1 (width)
// and 2 (height): an area set with notify and a refit to the body fire
// both, width first, once the schematic has loaded.
TEST_F(ModuleGuiTest, ASupersededPortFiresItsSizeAfterTheAreaChanges)
{
    CInstCustom* module = Module(root.get());
    auto* port = static_cast<CInstModuleGui*>(module->GetContents().AddComponent(
        module->CreateComponent(CInstModuleGuiSupersed::kFrontPanelTypeId, &engine, 2, 2)));
    ASSERT_NE(dynamic_cast<CInstModuleGuiSupersed*>(port), nullptr);
    port->SetBodySize(20, 14);
    auto* recorder =
        static_cast<CFloatRecorder*>(module->GetContents().AddComponent(std::make_unique<CFloatRecorder>(module)));
    for (short i = 0; i < 2; ++i) {
        auto* link = new CLink(module);
        link->SetFrom(port->GetOutput(1 + i));
        link->SetTo(recorder->GetInput(i));
        module->GetContents().AddLink(link);
    }
    using Values = std::vector<std::pair<int, float>>;
    enum Step { kSetNotify, kSetQuietly, kFit, kSetToTheRightEdge, kGrowAndFit };
    const struct {
        const char* name;
        Step step;
        bool loading;
        Values fired;
    } steps[] = {
        {"set while loading", kSetNotify, true, {}},
        {"set without notify", kSetQuietly, false, {}},
        {"set", kSetNotify, false, {{0, 5.0f}, {1, 4.0f}}},
        {"fit without a following edge", kFit, false, {}}, // the set area left the body's edges
        // With the title frame the panel's right edge stops 3 units before
        // the body's: 2 + 15 = 20 - 3, so it follows the body's.
        {"set to the right edge", kSetToTheRightEdge, false, {{0, 15.0f}, {1, 4.0f}}},
        {"fit to a wider body", kGrowAndFit, false, {{0, 24.0f - 2.0f - 3.0f}, {1, 4.0f}}},
        {"fit to a wider body while loading", kGrowAndFit, true, {}},
    };
    for (const auto& step : steps) {
        recorder->values.clear();
        engine.SetLoading(step.loading);
        switch (step.step) {
        case kSetNotify: port->SetArea(1, 1, 5, 4, true); break;
        case kSetQuietly: port->SetArea(1, 1, 5, 4, false); break;
        case kFit: port->FitToModule(); break;
        case kSetToTheRightEdge: port->SetArea(2, 1, 15, 4, true); break;
        case kGrowAndFit:
            port->SetBodySize(24, 14);
            port->FitToModule();
            break;
        }
        engine.SetLoading(false);
        EXPECT_EQ(recorder->values, step.fired) << step.name;
    }
}

TEST_F(ModuleGuiTest, GuiPortDataByVersion)
{
    const struct {
        WORD version;
        GuiData data;
        RectF area;
        bool anchored;
    } cases[] = {
        // All edges follow the body: the rectangle is not stored but derived.
        {160, {.width = 10, .height = 5, .edges = 0x1F}, {-1, 0, 8, 5}, false},
        {160, {.width = 10, .height = 5, .edges = 0x0F}, {1, 1, 6, 3}, false},
        {160,
         {.panelX = 2.5f,
          .width = 9,
          .height = 4,
          .anchor = 0x15,
          .anchorArea = {-3, -4, 5, 6},
          .edges = 0x03,
          .area = {1, 1, 2.5f, 1.5f},
          .enabled = 0},
         {1, 1, 2.5f, 1.5f},
         true},
        // Older files: integer body size, no anchor byte.
        {154, {.width = 7, .height = 4, .edges = 0x05, .area = {2, 1, 3, 2}}, {2, 1, 3, 2}, false},
    };
    for (const auto& c : cases) {
        const Bytes bytes = Saved([&](CArchive& ar) { WriteGuiData(ar, c.data, c.version); });
        CInstModuleGui gui(CInstModuleGui::kFrontPanelTypeId, nullptr, nullptr, 0, 0);
        Load(bytes, [&](CArchive& ar) { gui.LoadData(ar, c.version); });
        EXPECT_EQ(gui.GetBodyWidth(), c.data.width) << c.version;
        EXPECT_EQ(gui.GetArea().X, c.area.X);
        EXPECT_EQ(gui.GetArea().Y, c.area.Y);
        EXPECT_EQ(gui.GetArea().Width, c.area.Width);
        EXPECT_EQ(gui.GetArea().Height, c.area.Height);
        EXPECT_EQ(gui.GetEdgeFlags(), c.data.edges & 0x0F);
        EXPECT_EQ(gui.IsEnabled(), c.data.enabled != 0);
        EXPECT_EQ(gui.TestFlag(0x04), c.anchored);
        if (c.version == 160 && (c.data.edges & 0x10) == 0) {
            EXPECT_EQ(Saved([&](CArchive& ar) { gui.SaveData(ar); }), bytes);
        }
    }
    // A record that ends inside the GUI data raises the archive's error.
    Bytes cut = Saved([&](CArchive& ar) { WriteGuiData(ar, cases[2].data, 160); });
    cut.resize(cut.size() - 3);
    CInstModuleGui gui(CInstModuleGui::kFrontPanelTypeId, nullptr, nullptr, 0, 0);
    EXPECT_THROW(Load(cut, [&](CArchive& ar) { gui.LoadData(ar, 160); }), CArchiveException);
}

TEST_F(ModuleGuiTest, FrontPanelSetOfAFreshModuleIsWrittenByteForByte)
{
    CInstCustom module(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
    module.ActivateGuiPorts();
    ASSERT_TRUE(module.IsGuiPortsActive());
    EXPECT_EQ(module.GetCurrentGui(), module.GetGuiPortsGui());
    EXPECT_EQ(module.GetContents().GetComponentCount(), 0); // the set's members are in no list
    EXPECT_TRUE(module.GetContents().GetLinks().empty());
    EXPECT_EQ(module.GetGuiPortsGui()->GetOutput(0)->GetLinkCount(), 1);
    EXPECT_TRUE(module.GetGuiPortsGui()->IsMouseMoveEnabled());

    const Bytes tail = {
        0xFE, 0x01,                                     // front panel shown, its set follows
        0,    0,    0,    0,    0,    0, 0,    0,       // panel at (0, 0)
        0,    0,    0xC0, 0x40, 0,    0, 0x40, 0x40,    // body 6 x 3
        0x00, 0x0F,                                     // no anchors; all edges follow the body
        0x01,                                           // enabled
        0x20, 0x4E,                                     // receiver order 20000
        7,    0,    0,    0,    0x00, 0, 0,    0,    0, // transmitter: View, no flags, no receivers
        0x00, 0x00, 0x00,                               // no properties set, view flags, initialise
    };
    const Bytes bytes = Record(module);
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(Bytes(bytes.end() - static_cast<std::ptrdiff_t>(tail.size()), bytes.end()), tail);
}

TEST_F(ModuleGuiTest, PanelRecordsRoundTripAtTheVersionsConcerned)
{
    const SetRecord records[] = {
        {.frontGui = {.panelX = 4, .panelY = 2, .width = 10, .height = 6}, .order = 3, .paths = {{1, 2}, {0, 4, 2}}},
        {.frontGui = {.width = 9,
                      .height = 5,
                      .anchor = 0x13,
                      .anchorArea = {-2, -1, 4, 3},
                      .edges = 0x06,
                      .area = {2, 1, 4, 3},
                      .enabled = 0}},
        // A properties panel shown, its front panel set kept, the shifts stored.
        {.guiMode = 1, .properties = true, .shiftX = 5, .shiftY = 2, .initialise = 1},
        {.guiMode = 3, .properties = true, .shiftX = 1, .initialise = 1},
        {.guiMode = 0, .front = false, .properties = true},
    };
    for (const SetRecord& r : records) {
        const Bytes bytes = ModuleRecord(r);
        std::unique_ptr<CInstCustom> module = Read(bytes, 160);
        EXPECT_EQ(Record(*module), bytes) << int(r.guiMode);
        EXPECT_EQ(module->IsGuiPortsActive(), r.front);
        EXPECT_EQ(module->IsPropertiesPortsActive(), r.properties);
        EXPECT_EQ(module->IsShowingProperties(), r.guiMode == 1 || r.guiMode == 3);
        EXPECT_EQ(module->GetContents().GetComponentCount(), 0);
    }

    // Older records read their gates and are written in the current form.
    const struct {
        WORD version;
        short order;
        std::size_t paths;
    } older[] = {{78, 7, 0}, {100, 7, 0}, {101, 7, 1}, {154, 7, 1}};
    for (const auto& o : older) {
        SetRecord r{.version = o.version, .frontGui = {.width = 8, .height = 4}, .order = 7, .paths = {{0, 2}}};
        std::unique_ptr<CInstCustom> module = Read(ModuleRecord(r), o.version);
        ASSERT_TRUE(module->IsGuiPortsActive()) << o.version;
        EXPECT_EQ(module->GetGuiPortsWirelessIn()->GetOrderIndex(), o.order);
        EXPECT_EQ(module->GetGuiPortsWirelessOut()->GetLoadedReceiverPaths().size(), o.paths);
        EXPECT_EQ(module->GetGuiWidth(), 8);
        EXPECT_EQ(module->GetGuiPortsGui()->GetArea().Width, 4.0f); // 8 - 1 - 3: the edges follow the body
        const Bytes current = Record(*module);
        EXPECT_EQ(Record(*Read(current, 160)), current);
    }
}

TEST_F(ModuleGuiTest, ThreeLevelPanelsRoundTripThroughTheWholeRecord)
{
    CInstCustom* top = Module(root.get(), 40, 40);
    CInstCustom* middle = Module(top);
    CInstCustom* bottom = Module(middle, 30, 8);
    for (CInstCustom* module : {top, middle, bottom})
        module->ActivateGuiPorts();
    middle->ActivatePropertiesPorts();
    middle->SetSize(14.0f, 7.0f);
    middle->GetGuiPortsGui()->SetPanelPosition(3.0f, 5.0f);
    bottom->GetGuiPortsGui()->SetArea(1.0f, 1.0f, 2.0f, 1.0f, true);
    // The view channel: each panel passes its views to the panel one level down.
    top->GetGuiPortsWirelessOut()->FindReceivers();
    middle->GetGuiPortsWirelessOut()->FindReceivers();
    ASSERT_EQ(top->GetGuiPortsWirelessOut()->CountReceivers(), 1);

    const Bytes first = Record(*top);
    std::unique_ptr<CInstCustom> copy = Read(first, 160);
    EXPECT_EQ(Record(*copy), first);
    auto* middleCopy = static_cast<CInstCustom*>(copy->GetContents().GetComponent(0));
    EXPECT_EQ(middleCopy->GetGuiWidth(), 12);
    EXPECT_EQ(middleCopy->GetGuiHeight(), 7);
    EXPECT_EQ(middleCopy->GetGuiPortsGui()->GetPanelPosition().X, 3.0f);
    // The path from the top to the middle's receiver, innermost first: the
    // receiver's entry behind the middle's one visible component, then the
    // middle at component 0.
    const auto& paths = copy->GetGuiPortsWirelessOut()->GetLoadedReceiverPaths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], (std::vector<int>{1 + 2, 0}));

    // Pasted outside a schematic load, the receivers sort after the existing ones.
    std::unique_ptr<CInstCustom> pasted = Read(first, 160, false);
    EXPECT_EQ(pasted->GetGuiPortsWirelessIn()->GetOrderIndex(), 30000);
}

TEST_F(ModuleGuiTest, AGuiPortOfItsKindSuspendsTheSetAndItsLeavingBringsItBack)
{
    CInstCustom* module = Module(root.get());
    module->ActivateGuiPorts();
    module->ActivatePropertiesPorts();
    CInstModuleGui* hidden = module->GetGuiPortsGui();

    CInst* properties = module->GetContents().AddComponent(module->CreateComponent(1192, &engine, 5, 5));
    EXPECT_TRUE(module->IsGuiPortsActive());
    EXPECT_FALSE(module->IsPropertiesPortsActive());

    CInst* front = module->GetContents().AddComponent(module->CreateComponent(1191, &engine, 5, 9));
    ASSERT_NE(front, nullptr);
    EXPECT_FALSE(module->IsGuiPortsActive());
    EXPECT_TRUE(module->GetGuiPorts()->IsSuspended());
    EXPECT_EQ(module->GetCurrentGui(), front);
    EXPECT_EQ(hidden->GetInput(0)->GetLinkCount(), 0); // off their connectors until the set comes back
    EXPECT_EQ(module->GetGuiPortsWirelessIn()->GetOutput(0)->GetLinkCount(), 0);

    // Saving writes the port as a component and the set as off.
    std::unique_ptr<CInstCustom> copy = Read(Record(*module), 160);
    EXPECT_FALSE(copy->IsGuiPortsActive());
    EXPECT_EQ(copy->GetCurrentGui(), copy->GetContents().GetComponent(1));

    front->DetachLinks();
    EXPECT_TRUE(module->IsGuiPortsActive());
    EXPECT_EQ(module->GetCurrentGui(), hidden);
    EXPECT_EQ(hidden->GetInput(0)->GetLinkCount(), 1);
    EXPECT_TRUE(module->GetContents().GetLinks().empty());
    front->AttachLinks();
    EXPECT_FALSE(module->IsGuiPortsActive());
    std::unique_ptr<CInst> removed = module->GetContents().RemoveComponent(front);
    removed.reset();
    EXPECT_TRUE(module->IsGuiPortsActive());

    properties->DetachLinks();
    EXPECT_TRUE(module->IsPropertiesPortsActive());
}

TEST_F(ModuleGuiTest, ASetRecordBesideAFrontPanelPortIsReadAndTheSetWaits)
{
    CInstCustom* module = Module(root.get());
    module->GetContents().AddComponent(module->CreateComponent(1191, &engine, 5, 9));
    Bytes bytes = Record(*module);
    // The same module as an editor would never write it: set byte on as well.
    const Bytes setRecord = Saved([](CArchive& ar) {
        ar << BYTE{1};
        WriteGuiData(ar, {}, 160);
        ar << short{20000};
        WriteTransmitterData(ar, {});
    });
    // The record ends: GUI mode 254, the two set bytes, view flags, initialise.
    ASSERT_EQ(bytes[bytes.size() - 5], 0xFE);
    const std::size_t at = bytes.size() - 4;
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), setRecord.begin(), setRecord.end());

    std::unique_ptr<CInstCustom> copy = Read(bytes, 160);
    EXPECT_FALSE(copy->IsGuiPortsActive());
    ASSERT_NE(copy->GetGuiPorts(), nullptr);
    EXPECT_TRUE(copy->GetGuiPorts()->IsSuspended());
    EXPECT_EQ(copy->GetCurrentGui(), copy->GetContents().GetComponent(0));
    copy->GetContents().GetComponent(0)->DetachLinks();
    EXPECT_TRUE(copy->IsGuiPortsActive());
}

TEST_F(ModuleGuiTest, ViewChannelStopsBelowAModuleWhosePanelTakesIt)
{
    CInstCustom* top = Module(root.get());
    top->ActivateGuiPorts();
    CInstCustom* child = Module(top);
    CInstCustom* grandchild = Module(child);
    grandchild->ActivateGuiPorts();
    auto viewReceiver = [&](CInstCustom* into) {
        auto* receiver = static_cast<CInstWirelessIn*>(
            into->GetContents().AddComponent(std::make_unique<CInstWirelessIn>(402, &engine, into, 0, 0)));
        receiver->GetOutput(0)->SetType(ctView);
        return receiver;
    };
    CInstWirelessIn* inside = viewReceiver(grandchild);
    viewReceiver(Module(grandchild));

    // The child has no panel: the channel passes through to the grandchild,
    // whose set receiver takes it; the grandchild's own level is still
    // served, the levels below it are left to the grandchild's panel.
    CInstWirelessOut* view = top->GetGuiPortsWirelessOut();
    view->FindReceivers();
    InstList reached;
    view->AppendReceivers(reached);
    EXPECT_EQ(reached, (InstList{grandchild->GetGuiPortsWirelessIn(), inside}));
    EXPECT_EQ(top->GetPortSetEntry(view), 1 + 3);
    EXPECT_EQ(grandchild->GetPortSetEntry(grandchild->GetGuiPortsWirelessIn()), 2 + 2);
    EXPECT_EQ(grandchild->GetPortSetEntry(inside), -1);

    // The transmitter writes the paths to what it reaches, innermost first:
    // the receiver's entry behind the grandchild's two components or the
    // receiver's position, then grandchild 0, then child 0.
    const Bytes data = Saved([&](CArchive& ar) { view->SaveData(ar); });
    const Bytes expected = Saved([](CArchive& ar) { WriteTransmitterData(ar, {{4, 0, 0}, {0, 0, 0}}); });
    EXPECT_EQ(data, expected);
}

TEST_F(ModuleGuiTest, FrontPanelAndPropertiesSwitchAsToggles)
{
    CInstCustom* module = Module(root.get());
    auto* front =
        static_cast<CInstModuleGui*>(module->GetContents().AddComponent(module->CreateComponent(1191, &engine, 5, 5)));
    auto* properties =
        static_cast<CInstModuleGui*>(module->GetContents().AddComponent(module->CreateComponent(1192, &engine, 5, 9)));
    front->SetBodySize(12, 7);
    ASSERT_EQ(module->GetCurrentGui(), front);

    struct Step {
        void (CInstCustom::*show)();
        CInstModuleGui* shown;
        CInstModuleGui* remembered;
        int width;
    };
    // A front panel, the plain box (6 x 3 grid units), the properties panel (20 x 8).
    const Step steps[] = {
        {&CInstCustom::ShowFrontPanel, nullptr, nullptr, 6},   {&CInstCustom::ShowFrontPanel, front, front, 12},
        {&CInstCustom::ShowProperties, properties, front, 20}, {&CInstCustom::ShowProperties, front, front, 12},
        {&CInstCustom::ShowProperties, properties, front, 20}, {&CInstCustom::ShowFrontPanel, front, front, 12},
        {&CInstCustom::ShowFrontPanel, nullptr, nullptr, 6},   {&CInstCustom::ShowProperties, properties, nullptr, 20},
        {&CInstCustom::ShowProperties, nullptr, nullptr, 6},   {&CInstCustom::ShowProperties, properties, nullptr, 20},
        {&CInstCustom::ShowFrontPanel, front, front, 12},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(n++);
        module->m_propertiesPinned = true;
        (module->*step.show)();
        EXPECT_EQ(module->GetCurrentGui(), step.shown);
        EXPECT_EQ(module->GetFrontPanelGui(), step.remembered);
        EXPECT_EQ(module->GetGuiWidth(), step.width);
        EXPECT_EQ(module->m_propertiesPinned, step.show != &CInstCustom::ShowProperties);
    }

    // The properties panel leaving while it is shown brings back the front panel.
    module->ShowProperties();
    properties->DetachLinks();
    EXPECT_EQ(module->GetCurrentGui(), front);

    // Without a properties panel there is nothing to switch to.
    module->ShowProperties();
    EXPECT_EQ(module->GetCurrentGui(), front);
    CInstCustom* plain = Module(root.get(), 40, 40);
    plain->ShowProperties();
    EXPECT_EQ(plain->GetCurrentGui(), nullptr);
    plain->ShowFrontPanel();
    EXPECT_EQ(plain->GetCurrentGui(), nullptr);
}

TEST_F(ModuleGuiTest, TheGuiIsVisibleUnlessTheFrontPanelShownIsDisabled)
{
    CInstCustom* module = Module(root.get());
    EXPECT_TRUE(module->IsGuiVisible()) << "a module without a panel";
    auto* front =
        static_cast<CInstModuleGui*>(module->GetContents().AddComponent(module->CreateComponent(1191, &engine, 5, 5)));
    module->GetContents().AddComponent(module->CreateComponent(1192, &engine, 5, 9));
    EXPECT_TRUE(module->IsGuiVisible());
    front->SetEnabled(false);
    EXPECT_FALSE(module->IsGuiVisible());
    module->ShowProperties();
    EXPECT_FALSE(module->IsGuiVisible()) << "the front panel stays the one asked";
    module->ShowFrontPanel();
    module->ShowFrontPanel();
    ASSERT_EQ(module->GetCurrentGui(), nullptr);
    EXPECT_TRUE(module->IsGuiVisible()) << "the plain box";
}

TEST_F(ModuleGuiTest, APanelTwoLevelsDeepDrawsAndTakesClicksInItsOwnCoordinates)
{
    const TwoLevelPanels panels = BuildTwoLevelPanels();
    CInstCustom* top = panels.top;
    CInstModuleGui* outer = panels.outer;
    CInstModuleGui* inner = panels.inner;
    CRecordingView* view = panels.view;
    CLink* viewLink = panels.viewLink;
    auto edges = [](const RectF& r) { return std::vector<float>{r.X, r.Y, r.Width, r.Height}; };
    ASSERT_EQ(edges(outer->GetArea()), (std::vector<float>{1, 1, 16, 12}));
    ASSERT_EQ(edges(inner->GetArea()), (std::vector<float>{1, 1, 6, 4}));

    // At zoom 4 with top at grid (2, 2): top's panel starts at pixel (12, 12),
    // the inner panel at (24, 20) and is 24 x 16 pixels; the bar is clipped
    // to it, widened by one pixel.
    Gdiplus::Bitmap image(120, 100, Gdiplus::PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&image);
        top->DrawModuleAt(g, PointF(2, 2), 4.0f, nullptr);
    }
    auto isRed = [&](int x, int y) {
        Gdiplus::Color c;
        image.GetPixel(x, y, &c);
        return c.GetR() == 255 && c.GetG() == 0 && c.GetB() == 0 && c.GetA() == 255;
    };
    EXPECT_TRUE(isRed(24, 20));
    EXPECT_TRUE(isRed(47, 23));
    EXPECT_TRUE(isRed(23, 21)); // the pixel of widening
    EXPECT_FALSE(isRed(21, 21));
    EXPECT_FALSE(isRed(50, 21));
    EXPECT_FALSE(isRed(30, 25));

    // A click on top's body: grid point (20 + 1 + 3 + 0.5, 20 + 1 + 2 + 0.25)
    // is (0.5, 0.25) in the inner panel; a point beside it and a move with
    // mouse moves off reach nothing.
    const struct {
        int kind;
        PointF at;
        bool arrives;
    } clicks[] = {
        {CViewMouseEvent::leftPressed, PointF(24.5f, 23.25f), true},
        {CViewMouseEvent::leftPressed, PointF(31.5f, 23.25f), false},
        {CViewMouseEvent::mouseMoved, PointF(24.5f, 23.25f), false},
        {CViewMouseEvent::leftReleased, PointF(29.75f, 26.5f), true},
    };
    for (const auto& c : clicks) {
        view->events.clear();
        CViewMouseEvent event;
        event.m_kind = c.kind;
        event.m_point = c.at;
        ASSERT_TRUE(outer->IsPointInGui(PointF(c.at.X - 20, c.at.Y - 20), 0));
        outer->OnItemClick(event);
        EXPECT_TRUE(event.m_point.Equals(c.at)); // given back unchanged
        ASSERT_EQ(view->events.size(), c.arrives ? 1u : 0u) << c.at.X;
        if (c.arrives) {
            EXPECT_EQ(view->events[0].point.X, c.at.X - 24.0f);
            EXPECT_EQ(view->events[0].point.Y, c.at.Y - 23.0f);
        }
    }
    EXPECT_FALSE(outer->IsPointInGui(PointF(0.5f, 0.5f), 0));

    // The module hands a click on its body to the panel it shows.
    view->events.clear();
    CViewMouseEvent through;
    through.m_kind = CViewMouseEvent::leftPressed;
    through.m_point = PointF(24.5f, 23.25f);
    EXPECT_TRUE(top->IsPointInGui(PointF(4.5f, 3.25f), 0));
    EXPECT_FALSE(top->IsPointInGui(PointF(0.5f, 0.5f), 0));
    EXPECT_EQ(top->HitTestItem(PointF(4.5f, 3.25f)), nullptr); // the panel has no items of its own
    top->OnItemClick(through);
    ASSERT_EQ(view->events.size(), 1u);
    EXPECT_EQ(view->events[0].point.X, 0.5f);

    // While the view holds the mouse, moves reach it wherever they are, also
    // outside its panel; after the release they reach nothing.
    auto move = [&](PointF at) {
        view->events.clear();
        CViewMouseEvent event;
        event.m_kind = CViewMouseEvent::moved;
        event.m_point = at;
        outer->OnItemClick(event);
        return view->events.size() == 1 ? view->events[0].point.X : -100.0f;
    };
    EXPECT_EQ(move(PointF(24.5f, 23.25f)), -100.0f);
    viewLink->SetCapture(engine.NewRunTimeId());
    EXPECT_EQ(move(PointF(40.5f, 23.25f)), 16.5f);
    viewLink->ReleaseCapture(engine.NewRunTimeId());
    EXPECT_EQ(move(PointF(24.5f, 23.25f)), -100.0f);
}

namespace {

// The parent panel as a GUI port sees it through its View input.
class CParentView : public CInst {
public:
    explicit CParentView(CInstCustom* parent) : CInst(779, nullptr, parent, 0, 0)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctView);
    }
    RectF* R2L_GetViewArea(int, short) override { return &area; }
    RectF area{0, 0, 40, 30};
};

} // namespace

TEST_F(ModuleGuiTest, AnchoredEdgesFollowTheParentPanel)
{
    // A panel at (30, 20), 6 x 4 units, in a 40 x 30 parent: anchored at
    // (-10, -10) from the parent's far edges. The parent grows to 60 x 50.
    const struct {
        BYTE flags;
        std::vector<float> after; // x, y, width, height
    } cases[] = {
        {0, {30, 20, 6, 4}},
        {CInstModuleGui::efLeft | CInstModuleGui::efRight, {50, 20, 6, 4}}, // moves along
        {CInstModuleGui::efRight, {30, 20, 26, 4}},                         // stretches
        {CInstModuleGui::efLeft, {35, 20, 1, 4}},                           // the right edge stays; at least 1 wide
        {CInstModuleGui::efTop | CInstModuleGui::efBottom, {30, 40, 6, 4}},
        {CInstModuleGui::efBottom | CInstModuleGui::efRight, {30, 20, 26, 24}},
    };
    for (const auto& c : cases) {
        CInstCustom* module = Module(root.get());
        auto* gui = static_cast<CInstModuleGui*>(module->GetContents().AddComponent(
            module->CreateComponent(CInstModuleGui::kFrontPanelTypeId, &engine, 2, 2)));
        auto* parent =
            static_cast<CParentView*>(module->GetContents().AddComponent(std::make_unique<CParentView>(module)));
        module->CreateLink(parent, gui, 0, 0);
        gui->SetViewArea(true, RectF(30, 20, 6, 4));
        ASSERT_TRUE(gui->GetAnchorArea().has_value());
        EXPECT_EQ(gui->GetAnchorArea()->X, -10.0f);
        EXPECT_EQ(gui->GetAnchorArea()->Y, -10.0f);
        gui->SetFlag(false, c.flags, true);
        parent->area = RectF(0, 0, 60, 50);
        const int resizes = engine.editorResizes;
        gui->L2R_ViewAreaChanged(engine.NewRunTimeId(), 0);
        const RectF after = gui->GetViewArea();
        EXPECT_EQ((std::vector<float>{after.X, after.Y, after.Width, after.Height}), c.after) << int(c.flags);
        // A change reaches the editor window; no change leaves it alone.
        EXPECT_EQ(engine.editorResizes - resizes, c.flags ? 1 : 0) << int(c.flags);
        // The body follows the panel's size inside its title frame.
        EXPECT_EQ(gui->GetBodyWidth(), 1 + after.Width + 3);
        EXPECT_EQ(gui->GetBodyHeight(), 1 + after.Height + 1);
    }
}

TEST_F(ModuleGuiTest, AWindowAreaIsAnsweredByThePortWhoseModuleTheWindowShows)
{
    // top at grid (20, 20) in the shown module, zoom 4, scrolled by (8, 4)
    // pixels; its panel at (1, 1) on its body holds the child's panel at (3, 2).
    root->SetZoom(4.0f);
    root->SetViewOffset(8.0f, 4.0f);
    engine.viewedModule = root.get();
    int windowRecord = 0;
    engine.viewWindow = reinterpret_cast<HWND>(&windowRecord);
    const TwoLevelPanels panels = BuildTwoLevelPanels();
    CInstModuleGui* outer = panels.outer;
    CInstCustom* child = panels.child;
    CInstModuleGui* inner = panels.inner;
    CRecordingView* view = panels.view;

    // (2, 3, 4, 1) in the inner panel is (5, 5) in the outer one, grid
    // (20 + 1 + 5, 20 + 1 + 5) of the shown module: pixels (26 x 4 - 8,
    // 26 x 4 - 4), 16 x 4.
    CWndArea* area = view->GetInput(0)->GetWndArea(engine.NewRunTimeId(), RectF(2, 3, 4, 1), 1.5f);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetOwner(), outer);
    const RectF rect = area->GetRect();
    EXPECT_EQ((std::vector<float>{rect.X, rect.Y, rect.Width, rect.Height}), (std::vector<float>{96, 100, 16, 4}));
    EXPECT_EQ(area->GetScale(), 1.5f);
    EXPECT_EQ(area->GetWindow(), engine.viewWindow);

    // A redraw of the view reaches the window as a dirty rectangle of the
    // shown module's child: the inner panel's (1, 1, 6, 4) body rectangle
    // at (3, 2) in the outer panel, at (1, 1) on top's body.
    view->GetInput(0)->Redraw(engine.NewRunTimeId());
    ASSERT_EQ(engine.dirtyRects.size(), 1u);
    EXPECT_EQ(engine.dirtyRects[0].first, panels.top);
    const RectF dirty = engine.dirtyRects[0].second;
    EXPECT_EQ((std::vector<float>{dirty.X, dirty.Y, dirty.Width, dirty.Height}), (std::vector<float>{4, 3, 6, 4}));

    // The inner port took the mouse: it answers itself, and its module does
    // not lie directly in the shown one.
    CViewMouseEvent click;
    click.m_kind = CViewMouseEvent::leftPressed;
    inner->OnItemClick(click);
    EXPECT_EQ(engine.mouseSource, inner);
    EXPECT_EQ(view->GetInput(0)->GetWndArea(engine.NewRunTimeId(), RectF(2, 3, 4, 1), 1.0f), nullptr);
    // Without a window nothing answers.
    engine.mouseSource = nullptr;
    engine.viewWindow = nullptr;
    EXPECT_EQ(view->GetInput(0)->GetWndArea(engine.NewRunTimeId(), RectF(2, 3, 4, 1), 1.0f), nullptr);
    // A port that goes is no longer the mouse source.
    engine.mouseSource = inner;
    child->GetContents().RemoveComponent(inner).reset();
    EXPECT_EQ(engine.mouseSource, nullptr);
}

TEST_F(ModuleGuiTest, ABitmapPanelIsDrawnThroughItsCachedPicture)
{
    CInstCustom* top = Module(root.get(), 20, 20);
    auto* gui = static_cast<CInstModuleGui*>(
        top->GetContents().AddComponent(top->CreateComponent(CInstModuleGui::kFrontPanelTypeId, &engine, 2, 2)));
    gui->SetBodySize(20, 14);
    gui->FitToModule(); // the panel: 16 x 12 units
    auto* view = static_cast<CRecordingView*>(top->GetContents().AddComponent(std::make_unique<CRecordingView>(top)));
    top->CreateLink(gui, view, 0, 0);
    engine.viewedModule = root.get();

    // At zoom 4 the picture is 65 x 49 pixels; the view's bar covers panel
    // pixels x -4 to 36, y 0 to 4, of which x 0 to 36 lie in the panel;
    // drawn at grid (2, 3) it lands at pixels (8, 12) on.
    Gdiplus::Bitmap image(120, 100, Gdiplus::PixelFormat32bppARGB);
    const auto red = [&](int x, int y) {
        Gdiplus::Color c;
        image.GetPixel(x, y, &c);
        return c.GetValue() == 0xFFFF0000;
    };
    {
        Gdiplus::Graphics g(&image);
        gui->DrawPanel(2, 3, g, 4.0f, nullptr, true);
    }
    ASSERT_NE(gui->GetCachedBitmap(), nullptr);
    EXPECT_EQ(gui->GetCachedBitmap()->GetWidth(), 65u);
    EXPECT_EQ(gui->GetCachedBitmap()->GetHeight(), 49u);
    EXPECT_TRUE(red(8, 12));
    EXPECT_TRUE(red(43, 15));
    EXPECT_FALSE(red(7, 12));
    EXPECT_FALSE(red(44, 12));
    EXPECT_FALSE(red(8, 16));

    // A plug-in keeps the picture of a panel its window shows, and frees
    // the others after drawing.
    const int mode = GetRunMode();
    SetRunMode(2);
    Gdiplus::Graphics g(&image);
    gui->DrawPanel(2, 3, g, 4.0f, nullptr, true);
    EXPECT_NE(gui->GetCachedBitmap(), nullptr);
    engine.viewedModule = top;
    gui->DrawPanel(2, 3, g, 4.0f, nullptr, true);
    EXPECT_EQ(gui->GetCachedBitmap(), nullptr);
    SetRunMode(mode);
}

// The cached picture is drawn again only when what it shows may have
// changed: a redraw request from a view of the panel, another scale or
// another panel size. Otherwise every draw of the module's body would
// render the whole panel.
TEST_F(ModuleGuiTest, ACachedPanelPictureIsRenderedAgainOnlyWhenItChanged)
{
    CInstCustom* top = Module(root.get(), 20, 20);
    auto* gui = static_cast<CInstModuleGui*>(
        top->GetContents().AddComponent(top->CreateComponent(CInstModuleGui::kFrontPanelTypeId, &engine, 2, 2)));
    gui->SetBodySize(20, 14);
    gui->FitToModule();
    auto* view = static_cast<CRecordingView*>(top->GetContents().AddComponent(std::make_unique<CRecordingView>(top)));
    top->CreateLink(gui, view, 0, 0);
    engine.viewedModule = root.get();
    Gdiplus::Bitmap image(200, 200, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(&image);
    struct Step {
        const char* what;
        std::function<void()> change;
        float zoom;
        int draws; // of the view, in all
    };
    const Step steps[] = {
        {"first draw", [] {}, 4.0f, 1},
        {"nothing changed", [] {}, 4.0f, 1},
        {"a view asks for a redraw", [&] { gui->R2L_Redraw(gui->NewTriggerId(), 0); }, 4.0f, 2},
        {"nothing changed again", [] {}, 4.0f, 2},
        {"another scale", [] {}, 8.0f, 3},
        {"another size", [&] { gui->SetArea(1, 1, 10, 8, false); }, 8.0f, 4},
        {"the same size", [&] { gui->SetArea(1, 1, 10, 8, false); }, 8.0f, 4},
    };
    for (const Step& step : steps) {
        step.change();
        gui->DrawPanel(2, 3, g, step.zoom, nullptr, true);
        EXPECT_EQ(view->draws, step.draws) << step.what;
    }
}

// The views of a panel hear when its size changes, as they do when a
// window's size does, while the schematic runs; not while it loads.
TEST_F(ModuleGuiTest, APanelWhoseSizeChangesTellsItsViews)
{
    CInstCustom* top = Module(root.get(), 20, 20);
    auto* gui = static_cast<CInstModuleGui*>(
        top->GetContents().AddComponent(top->CreateComponent(CInstModuleGui::kFrontPanelTypeId, &engine, 2, 2)));
    gui->SetBodySize(20, 14);
    gui->FitToModule();
    auto* view = static_cast<CRecordingView*>(top->GetContents().AddComponent(std::make_unique<CRecordingView>(top)));
    top->CreateLink(gui, view, 0, 0);
    struct Step {
        const char* what;
        std::function<void()> change;
        int areaChanges; // in all
    };
    const Step steps[] = {
        {"another size", [&] { gui->SetArea(1, 1, 10, 8, false); }, 1},
        {"the same size", [&] { gui->SetArea(1, 1, 10, 8, false); }, 1},
        {"moved only", [&] { gui->SetArea(2, 2, 10, 8, false); }, 1},
        {"the body grows under a panel that follows it",
         [&] {
             gui->SetEdgeFlags(CInstModuleGui::efRight | CInstModuleGui::efBottom, true);
             gui->SetBodySize(24, 16);
             gui->FitToModule();
         },
         2},
        {"fitted again without a change", [&] { gui->FitToModule(); }, 2},
        {"another size while loading",
         [&] {
             engine.loading = true;
             gui->SetArea(1, 1, 6, 4, false);
             engine.loading = false;
         },
         2},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(view->areaChanges, step.areaChanges) << step.what;
    }
}

namespace {

using Size = std::pair<int, int>;

// A module with a front panel (12 x 7) and a properties panel, showing its
// plain box (6 x 3); the sizes the module shows at each repaint are recorded.
class PanelAnimationTest : public ModuleGuiTest {
protected:
    void SetUp() override
    {
        module = Module(root.get());
        front = static_cast<CInstModuleGui*>(
            module->GetContents().AddComponent(module->CreateComponent(1191, &engine, 5, 5)));
        properties = static_cast<CInstModuleGui*>(
            module->GetContents().AddComponent(module->CreateComponent(1192, &engine, 5, 9)));
        front->SetBodySize(12, 7);
        module->ShowFrontPanel();
        engine.onDirtyRect = [this](CInst* dirty, const RectF& rect) {
            if (dirty != module)
                return;
            sizes.emplace_back(module->GetGuiWidth(), module->GetGuiHeight());
            rects.push_back(rect);
        };
    }

    // Back to the plain box from whatever the module shows.
    void ShowPlainBox()
    {
        module->ShowFrontPanel();
        if (module->GetCurrentGui())
            module->ShowFrontPanel();
        ASSERT_EQ(module->GetCurrentGui(), nullptr);
    }

    CInstCustom* module = nullptr;
    CInstModuleGui* front = nullptr;
    CInstModuleGui* properties = nullptr;
    std::vector<Size> sizes;
    std::vector<RectF> rects;
};

} // namespace

TEST_F(PanelAnimationTest, TheSizeStepsWidthFirstThenHeight)
{
    struct Case {
        const char* name;
        int speed;
        Size propertiesBody;
        std::vector<void (CInstCustom::*)()> before; // from the plain box
        void (CInstCustom::*show)();
        std::vector<Size> expected;
    };
    using C = CInstCustom;
    // step = speed x max(1, floor(A / 400)), A the larger shown area.
    const Case cases[] = {
        // 6x3 -> 12x7: A = 84, step 3.
        {"plain to front", 3, {20, 8}, {}, &C::ShowFrontPanel, {{9, 3}, {12, 3}, {12, 6}, {12, 7}}},
        // 12x7 -> 6x3: shrinking, step 3.
        {"front to plain", 3, {20, 8}, {&C::ShowFrontPanel}, &C::ShowFrontPanel, {{9, 7}, {6, 7}, {6, 4}, {6, 3}}},
        // 12x7 -> 20x8: A = 160, step 3; the last step of each side is short.
        {"front to properties",
         3,
         {20, 8},
         {&C::ShowFrontPanel},
         &C::ShowProperties,
         {{15, 7}, {18, 7}, {20, 7}, {20, 8}}},
        {"properties to front",
         3,
         {20, 8},
         {&C::ShowFrontPanel, &C::ShowProperties},
         &C::ShowProperties,
         {{17, 8}, {14, 8}, {12, 8}, {12, 7}}},
        // 12x7 -> 50x20: A = 1000, step 3 x 2 = 6.
        {"large properties",
         3,
         {50, 20},
         {&C::ShowFrontPanel},
         &C::ShowProperties,
         {{18, 7}, {24, 7}, {30, 7}, {36, 7}, {42, 7}, {48, 7}, {50, 7}, {50, 13}, {50, 19}, {50, 20}}},
        // 50x20 -> 12x7 at speed 1: A = 1000, step 2.
        {"large back at speed 1",
         1,
         {50, 20},
         {&C::ShowFrontPanel, &C::ShowProperties},
         &C::ShowProperties,
         {{48, 20}, {46, 20}, {44, 20}, {42, 20}, {40, 20}, {38, 20}, {36, 20}, {34, 20}, {32, 20},
          {30, 20}, {28, 20}, {26, 20}, {24, 20}, {22, 20}, {20, 20}, {18, 20}, {16, 20}, {14, 20},
          {12, 20}, {12, 18}, {12, 16}, {12, 14}, {12, 12}, {12, 10}, {12, 8},  {12, 7}}},
        // 6x3 -> 20x20: A = 400 exactly, floor(400 / 400) = 1, step 2 at speed 2.
        {"area of 400",
         2,
         {20, 20},
         {&C::ShowFrontPanel, &C::ShowFrontPanel},
         &C::ShowProperties,
         {{8, 3},
          {10, 3},
          {12, 3},
          {14, 3},
          {16, 3},
          {18, 3},
          {20, 3},
          {20, 5},
          {20, 7},
          {20, 9},
          {20, 11},
          {20, 13},
          {20, 15},
          {20, 17},
          {20, 19},
          {20, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowPlainBox();
        properties->SetBodySize(static_cast<float>(c.propertiesBody.first),
                                static_cast<float>(c.propertiesBody.second));
        for (auto show : c.before)
            (module->*show)();
        engine.moduleAnimationSpeed = c.speed;
        sizes.clear();
        (module->*c.show)();
        EXPECT_EQ(sizes, c.expected);
        EXPECT_EQ(Size(module->GetGuiWidth(), module->GetGuiHeight()), c.expected.back());
        engine.moduleAnimationSpeed = 3;
    }
    // The panel switched to keeps its own size.
    EXPECT_EQ(properties->GetBodyWidth(), 20.0f);
    EXPECT_EQ(front->GetBodyWidth(), 12.0f);
    EXPECT_EQ(front->GetBodyHeight(), 7.0f);
}

TEST_F(PanelAnimationTest, EachStepRepaintsTheUnionWidenedByHalfTheZoomInWholePixels)
{
    // The module at grid (20, 20), its box two units left of it: 6x3 -> 9x3
    // covers pixels x 18..29, y 20..23 at zoom z, widened by z / 2.
    struct Case {
        float zoom;
        float left, top, right, bottom; // pixels in the parent
    };
    const Case cases[] = {
        {8.0f, 140, 156, 236, 188}, // 144 - 4, 160 - 4, 232 + 4, 184 + 4
        {5.0f, 87, 97, 147, 117},   // 87.5, 97.5, 147.5, 117.5 truncated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        ShowPlainBox();
        root->SetZoom(c.zoom);
        rects.clear();
        module->ShowFrontPanel();
        ASSERT_FALSE(rects.empty());
        const RectF& r = rects.front();
        EXPECT_NEAR((r.X + 20.0f) * c.zoom, c.left, 1e-3);
        EXPECT_NEAR((r.Y + 20.0f) * c.zoom, c.top, 1e-3);
        EXPECT_NEAR((r.X + r.Width + 20.0f) * c.zoom, c.right, 1e-3);
        EXPECT_NEAR((r.Y + r.Height + 20.0f) * c.zoom, c.bottom, 1e-3);
    }
}

TEST_F(PanelAnimationTest, WithoutAnimationOrEngineTheTargetIsShownAtOnce)
{
    engine.animateModules = false;
    module->ShowFrontPanel();
    EXPECT_EQ(module->GetCurrentGui(), front);
    EXPECT_EQ(Size(module->GetGuiWidth(), module->GetGuiHeight()), Size(12, 7));
    module->ShowProperties();
    EXPECT_EQ(module->GetCurrentGui(), properties);
    EXPECT_EQ(module->GetGuiWidth(), 20);
    EXPECT_TRUE(sizes.empty());

    // A module without an engine.
    auto alone = std::make_unique<CInstCustom>(CInstCustom::kTypeId, nullptr, nullptr, 0, 0);
    auto* panel =
        static_cast<CInstModuleGui*>(alone->GetContents().AddComponent(alone->CreateComponent(1191, nullptr, 5, 5)));
    panel->SetBodySize(12, 7);
    alone->ShowFrontPanel();
    alone->ShowFrontPanel();
    EXPECT_EQ(alone->GetCurrentGui(), panel);
    EXPECT_EQ(Size(alone->GetGuiWidth(), alone->GetGuiHeight()), Size(12, 7));
    alone->ShowFrontPanel();
    EXPECT_EQ(alone->GetCurrentGui(), nullptr);
    EXPECT_EQ(alone->GetGuiWidth(), 6);
}

TEST_F(PanelAnimationTest, AGrowingPropertiesPanelPushesTheModuleIntoTheWindowAndBack)
{
    // A 300 x 200 pixel client area at zoom 8; the module's box at grid
    // (20, 20) ends at pixel (20 + w) * 8 on the right and (20 + h) * 8 below.
    HWND window = CreateWindowEx(0, "schematic", 0, 0, 0, 300, 200, nullptr, 0, nullptr);
    ASSERT_NE(window, nullptr);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    ASSERT_EQ(client.right, 300);
    ASSERT_EQ(client.bottom, 200);
    engine.viewWindow = window;
    std::vector<Size> positions;
    engine.onDirtyRect = [&](CInst* dirty, const RectF&) {
        if (dirty == module)
            positions.emplace_back(module->GetX(), module->GetY());
    };
    module->ShowFrontPanel(); // 12 x 7, inside the window before the switch
    positions.clear();

    // 12x7 -> 20x8 by 3: after 15x7 the bottom is 16 pixels out (up 3);
    // after 18x7 the right edge 4 out (left 1); after 20x7, 12 out (left 2);
    // after 20x8 the bottom lies exactly on the edge.
    module->ShowProperties();
    EXPECT_EQ(positions, (std::vector<Size>{{20, 17}, {19, 17}, {17, 17}, {17, 17}}));
    EXPECT_EQ(module->GetPropertiesShiftX(), 3);
    EXPECT_EQ(module->GetPropertiesShiftY(), 3);

    // Back to the front panel: one step of 3 returns both shifts.
    positions.clear();
    module->ShowProperties();
    EXPECT_EQ(positions, (std::vector<Size>{{20, 20}, {20, 20}, {20, 20}, {20, 20}}));
    EXPECT_EQ(module->GetPropertiesShiftX(), 0);
    EXPECT_EQ(module->GetPropertiesShiftY(), 0);

    // Near the parent's left edge the module stays where it is: at grid x 1
    // and zoom 16 the 18-unit step ends at pixel 304, but x - 1 is not > 0.
    module->MoveBy(-19, 0, 0);
    root->SetZoom(16.0f);
    positions.clear();
    module->ShowProperties();
    EXPECT_FALSE(positions.empty());
    EXPECT_EQ(module->GetX(), 1);
    EXPECT_EQ(module->GetPropertiesShiftX(), 0);
    EXPECT_GT(module->GetPropertiesShiftY(), 0);
    engine.viewWindow = nullptr;
    DestroyWindow(window);
}
