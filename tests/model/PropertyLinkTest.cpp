// Property panels: the link to the property module, the property ports
// that answer from the owner, and the owner's open state and record.

#include "ModelFixture.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstModuleGui.h"
#include "model/InstProperty.h"
#include "model/InstPropertyPorts.h"
#include "model/ModuleRef.h"
#include "model/PropertyLink.h"
#include "drawing/DrawingSwitches.h"
#include "platform/GdiplusGraphics.h"
#include "platform/GdiplusImage.h"
#include "WirelessFixture.h"

namespace {

using namespace qmtest;

constexpr int kEditPanel = 4000;

class COwner : public CInstProperty {
public:
    using CInstProperty::CInstProperty;
    CString R2L_GetString(int, short index) override { return index == 0 ? text : CString("own"); }
    int R2L_GetInt(int, short index) override { return 40 + index; }
    void CreatePropertyGui() override { CreatePropertyModule(kEditPanel); }
    void OnPropertyChanged(int id, int index) override { changes.emplace_back(id, index); }

    CString text = "typed";
    std::vector<std::pair<int, int>> changes;
};

class PropertyTest : public ModelTest {
protected:
    PropertyTest()
    {
        static const bool built = [] {
            CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(kPropertyOwnerType);
            symbol.SetGeometry(-1.0f, 0.0f, 8.0f, 6.0f);
            symbol.AddOutputPin(1, ctString, "text");
            symbol.AddOutputPin(2, ctInt, "n");
            RegisterComponentCreator(kPropertyOwnerType, CreateComponentOf<COwner>);
            return true;
        }();
        (void)built;
        owner = static_cast<COwner*>(AddComponent(kPropertyOwnerType));
        owner->SetLabel("Box");
    }
    int Id() { return engine.NewRunTimeId(); }

    COwner* owner = nullptr;
};

TEST_F(PropertyTest, OpeningCreatesThePanelWhosePortsAnswerTheOwner)
{
    owner->ToggleProperties();
    ASSERT_TRUE(owner->IsPropertyOpen());
    CPropertyLink* link = owner->GetProperty();
    ASSERT_NE(link, nullptr);
    CInstCustom* module = link->GetModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetLabel(), CString("editcontrol"));
    EXPECT_EQ(module->GetParent(), nullptr);
    ASSERT_EQ(module->GetInputPortCount(), 2);
    const InstList& registered = root->GetRegisteredChildren();
    EXPECT_NE(std::find(registered.begin(), registered.end(), owner), registered.end());

    CInstAllIn* label = module->GetInputPort(0);
    CInstAllIn* text = module->GetInputPort(1);
    ASSERT_TRUE(label->IsPropertyPort() && text->IsPropertyPort());
    EXPECT_EQ(label->R2L_GetString(Id(), 0), CString("Box"));
    EXPECT_EQ(label->R2L_GetInt(Id(), 0), 0); // index 0 - 1 has bit 15 set
    EXPECT_EQ(text->R2L_GetString(Id(), 0), CString("typed"));
    EXPECT_EQ(text->R2L_GetInt(Id(), 0), 0); // the String output, read as Int
    EXPECT_EQ(module->GetContents().GetComponentCount(), 2);

    // Closing unregisters and keeps the module; destroying drops it unless pinned.
    owner->ToggleProperties();
    EXPECT_FALSE(owner->IsPropertyOpen());
    EXPECT_EQ(std::find(registered.begin(), registered.end(), owner), registered.end());
    link->SetPinned(true);
    owner->DestroyPropertyGui();
    EXPECT_NE(link->GetModule(), nullptr);
    link->SetPinned(false);
    owner->DestroyPropertyGui();
    EXPECT_EQ(link->GetModule(), nullptr);
}

TEST_F(PropertyTest, PortsBeyondTheOwnersOutputsAskTheOwnerItself)
{
    auto module = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
    for (int i = 0; i < 4; ++i)
        module->GetContents().AddComponent(module->CreateComponent(CInstAllIn::kTypeId, &engine, 2, 2 + 4 * i));
    module->GetContents().AddComponent(module->CreateComponent(CInstAllOut::kTypeId, &engine, 20, 2));
    CPropertyLink link(owner);
    link.SetModule(std::move(module));
    CInstCustom* panel = link.GetModule();
    ASSERT_EQ(panel->GetInputPortCount(), 4);
    EXPECT_EQ(panel->GetInputPort(2)->R2L_GetInt(Id(), 0), 41); // the owner's Int output 1
    EXPECT_EQ(panel->GetInputPort(3)->R2L_GetInt(Id(), 0), 42); // no output 2: the owner's own pull

    // A trigger leaving the panel's output 0 reaches the owner with index 0.
    CInstAllOut* out = panel->GetOutputPort(0);
    ASSERT_TRUE(out->IsPropertyPort());
    const int id = Id();
    out->L2R_TriggerId(id, 0);
    ASSERT_EQ(owner->changes.size(), 1u);
    EXPECT_EQ(owner->changes[0], std::make_pair(id, 0));
}

std::vector<BYTE> EntryRecord(WORD version)
{
    return SavedBytes([&](CArchive& ar) {
        ar << 2;
        for (int e = 0; e < 2; ++e) {
            for (float v : {1.0f + e, 2.0f, 3.0f, 4.0f, 5.0f + e, 6.0f})
                ar << v;
            if (version >= CPropertyLink::kFlagsVersion) {
                ar << BYTE{1} << BYTE{0} << BYTE{1} << BYTE{0} << BYTE(e);
                if (e)
                    ar << 7.0f << 8.0f << 9.0f << 10.0f;
            }
        }
        ar << 1 << short{3};
    });
}

TEST_F(PropertyTest, TheLinkRecordReadsBothFormsAndWritesTheNewOne)
{
    CPropertyLink link(owner);
    LoadingArchive current(EntryRecord(157));
    link.Load(*current, 157);
    ASSERT_EQ(link.GetPanelEntries().size(), 2u);
    EXPECT_TRUE(link.GetPanelEntries()[1].clientArea.has_value());
    EXPECT_EQ(link.GetReceiverOrder(), (std::vector<short>{3}));
    EXPECT_EQ(SavedBytes([&](CArchive& ar) { link.Save(ar); }), EntryRecord(157));

    // 156 carries no flags or client areas; it is saved in the 157 form.
    CPropertyLink older(owner);
    LoadingArchive old(EntryRecord(156));
    older.Load(*old, 156);
    ASSERT_EQ(older.GetPanelEntries().size(), 2u);
    EXPECT_FALSE(older.GetPanelEntries()[1].clientArea.has_value());
    const std::vector<BYTE> written = SavedBytes([&](CArchive& ar) { older.Save(ar); });
    EXPECT_EQ(written.size(), EntryRecord(156).size() + 2 * 5);

    // A colour component's two entries become three.
    COwner colour(CPropertyLink::kColourTypeId, &engine, root.get(), 0, 0);
    CPropertyLink colourLink(&colour);
    LoadingArchive two(EntryRecord(157));
    colourLink.Load(*two, 157);
    const auto& entries = colourLink.GetPanelEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].viewX, 1.0f + 5.0f); // old first x plus its view width
    EXPECT_EQ(entries[0].viewWidth, 1.0f);
    EXPECT_EQ(entries[1].viewX, 1.0f);
    EXPECT_EQ(entries[2].viewX, 2.0f);
}

TEST_F(PropertyTest, TheOpenStateAndTheLinkSurviveSaving)
{
    owner->ToggleProperties();
    const std::vector<BYTE> saved = SavedBytes([&](CArchive& ar) { owner->SaveData(ar); });
    ASSERT_GE(saved.size(), 2u);
    EXPECT_EQ(saved[0], 1);
    EXPECT_EQ(saved[1], 1);

    auto* copy = static_cast<COwner*>(AddComponent(kPropertyOwnerType));
    LoadingArchive ar(saved);
    copy->LoadData(*ar, 160);
    EXPECT_TRUE(copy->IsPropertyOpen());
    ASSERT_NE(copy->GetProperty(), nullptr);
    EXPECT_EQ(copy->GetProperty()->GetModule(), nullptr); // made when the parent builds its panels
    root->CreatePropertyGuis();
    EXPECT_NE(copy->GetProperty()->GetModule(), nullptr);

    // A component that goes while its panel is open, before its panel was
    // built, leaves its parent's list.
    auto* unbuilt = static_cast<COwner*>(AddComponent(kPropertyOwnerType));
    LoadingArchive again(saved);
    unbuilt->LoadData(*again, 160);
    const InstList& registered = root->GetRegisteredChildren();
    ASSERT_NE(std::find(registered.begin(), registered.end(), unbuilt), registered.end());
    root->GetContents().RemoveComponent(unbuilt).reset();
    EXPECT_EQ(std::find(registered.begin(), registered.end(), unbuilt), registered.end());

    // Closed and without a link: two zero bytes.
    auto* closed = static_cast<COwner*>(AddComponent(kPropertyOwnerType));
    EXPECT_EQ(SavedBytes([&](CArchive& a) { closed->SaveData(a); }), (std::vector<BYTE>{0, 0}));
}

TEST_F(PropertyTest, AnOpenPanelPutsItsBadgeOnTheComponent)
{
    const bool shadows = GetDrawShadowsFlag();
    SetDrawShadowsFlag(false);
    const auto pixel = [&](int x, int y) {
        Gdiplus::Bitmap bitmap(100, 100);
        Gdiplus::Graphics g(&bitmap);
        g.Clear(Gdiplus::Color(0xFF0000FF));
        owner->DrawAt(g, PointF(2.0f, 2.0f), 10.0f, 0);
        Gdiplus::Color colour;
        bitmap.GetPixel(x, y, &colour);
        return colour.GetValue();
    };
    // The symbol (-1, 0, 8, 6) at (2, 2): the rectangle (1, 2)-(9, 8); the
    // badge's box starts 4.8 left of its right edge and 1.25 above its
    // bottom: (42, 67.5), 28 x 25 pixels at zoom 10, centre (56, 80); the
    // P's stem covers x 53.7 to 55.5 from y 81.25 to 88.75.
    EXPECT_EQ(pixel(60, 86), 0xFF0000FFu);
    owner->ToggleProperties();
    EXPECT_EQ(pixel(60, 86), 0xFF606060u); // the ellipse
    EXPECT_EQ(pixel(44, 74), 0xFF606060u); // the band over its full width, a quarter to half down
    EXPECT_EQ(pixel(54, 86), 0xFFE6E6E6u); // the stem
    EXPECT_EQ(pixel(43, 69), 0xFF0000FFu); // outside the ellipse, above the band
    SetDrawShadowsFlag(shadows);
}

// A property module with two panels on its "Properties" channel: each a
// receiver feeding a properties-panel port, the receivers in order 0, 1.
std::unique_ptr<CInstCustom> TwoPanelModule(FakeModelEngine& engine, std::vector<CInstModuleGui*>& panels)
{
    auto module = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
    for (short k = 0; k < 2; ++k) {
        CInstWirelessIn* in = AddReceiver(&engine, module.get(), "Properties", ctView);
        in->SetOrderIndex(k);
        auto* gui = static_cast<CInstModuleGui*>(module->GetContents().AddComponent(
            module->CreateComponent(CInstModuleGui::kPropertiesTypeId, &engine, 10, 10 + 10 * k)));
        module->CreateLink(in, gui, 0, 0);
        panels.push_back(gui);
    }
    return module;
}

TEST_F(PropertyTest, ThePanelsOfThePropertiesChannelAreCapturedAndApplied)
{
    std::vector<CInstModuleGui*> panels;
    auto module = TwoPanelModule(engine, panels);
    panels[0]->SetPanelPosition(2.0f, 3.0f);
    panels[0]->SetArea(1.0f, 1.0f, 12.0f, 4.0f, true);
    panels[1]->SetPanelPosition(0.0f, 9.0f);
    panels[1]->SetBodySize(30.0f, 12.0f);
    panels[1]->SetArea(2.0f, 1.0f, 5.0f, 6.0f, true);
    panels[1]->SetClientArea(RectF(1.0f, 2.0f, 3.0f, 4.0f));

    // Attached without a kept layout: the module's panels are recorded.
    CPropertyLink link(owner);
    link.SetModule(std::move(module));
    const auto& entries = link.GetPanelEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].viewX, 2.0f);
    EXPECT_EQ(entries[0].viewY, 3.0f);
    EXPECT_EQ(entries[0].bodyWidth, 20.0f);
    EXPECT_EQ(entries[0].bodyHeight, 8.0f);
    EXPECT_EQ(entries[0].viewWidth, 12.0f);
    EXPECT_EQ(entries[0].viewHeight, 4.0f);
    // (1, 1, 12, 4) on a 20 x 8 body with title frame: left and top at
    // their minimum 1, right 13 short of 17, bottom 5 short of 7.
    EXPECT_EQ(std::vector<BYTE>(entries[0].edgeFlags, entries[0].edgeFlags + 4), (std::vector<BYTE>{1, 1, 0, 0}));
    EXPECT_FALSE(entries[0].clientArea.has_value());
    EXPECT_EQ(entries[1].bodyWidth, 30.0f);
    EXPECT_EQ(entries[1].viewWidth, 5.0f);
    // (2, 1, 5, 6) on 30 x 12: only the top at its minimum.
    EXPECT_EQ(std::vector<BYTE>(entries[1].edgeFlags, entries[1].edgeFlags + 4), (std::vector<BYTE>{0, 1, 0, 0}));
    ASSERT_TRUE(entries[1].clientArea.has_value());
    EXPECT_EQ(entries[1].clientArea->Height, 4.0f);
    EXPECT_EQ(link.GetReceiverOrder(), (std::vector<short>{0, 1}));

    // A saved layout with a third entry is applied to the two panels found
    // and keeps the third.
    const std::vector<BYTE> record = SavedBytes([&](CArchive& ar) {
        ar << 3;
        for (int e = 0; e < 3; ++e) {
            for (float v : {4.0f + e, 5.0f, 24.0f, 10.0f, 6.0f + e, 3.0f})
                ar << v;
            ar << BYTE{0} << BYTE{1} << BYTE{1} << BYTE{0} << BYTE(e == 0);
            if (e == 0)
                ar << 0.5f << 0.5f << 2.0f << 2.0f;
        }
        ar << 2 << short{1} << short{0};
    });
    LoadingArchive ar(record);
    link.Load(*ar, 157);
    EXPECT_EQ(link.GetPanelEntries().size(), 3u);
    for (int k = 0; k < 2; ++k) {
        CInstModuleGui* gui = panels[k];
        EXPECT_EQ(gui->GetPanelPosition().X, 4.0f + k);
        EXPECT_EQ(gui->GetBodyWidth(), 24.0f);
        EXPECT_EQ(gui->GetBodyHeight(), 10.0f);
        EXPECT_EQ(gui->GetArea().Width, 6.0f + k);
        EXPECT_EQ(gui->GetArea().Height, 3.0f);
        EXPECT_EQ(gui->GetEdgeFlags(), CInstModuleGui::efTop | CInstModuleGui::efRight);
    }
    ASSERT_TRUE(panels[0]->GetClientArea().has_value());
    EXPECT_EQ(panels[0]->GetClientArea()->Width, 2.0f);
    // The second panel keeps the client area it had.
    ASSERT_TRUE(panels[1]->GetClientArea().has_value());
    EXPECT_EQ(panels[1]->GetClientArea()->Width, 3.0f);
    // The stored order goes to the receivers in their list order.
    InstList receivers;
    const CModuleContents& contents = link.GetModule()->GetContents();
    for (int c = 0; c < contents.GetComponentCount(); ++c)
        if (contents.GetComponent(c)->IsWirelessIn())
            receivers.push_back(contents.GetComponent(c));
    ASSERT_EQ(receivers.size(), 2u);
    EXPECT_EQ(static_cast<CInstWirelessIn*>(receivers[0])->GetOrderIndex(), 1);
    EXPECT_EQ(static_cast<CInstWirelessIn*>(receivers[1])->GetOrderIndex(), 0);

    // Detaching records the panels as they are now.
    panels[0]->SetPanelPosition(7.0f, 7.0f);
    auto back = link.ReleaseModule();
    ASSERT_EQ(link.GetPanelEntries().size(), 2u);
    EXPECT_EQ(link.GetPanelEntries()[0].viewX, 7.0f); // in the order the module holds them
    EXPECT_EQ(link.GetReceiverOrder(), (std::vector<short>{1, 0}));
}

// What lies inside a property module, at any depth, keeps the panel alive
// when its owner would close it; the schematic's components keep nothing.
TEST_F(PropertyTest, AComponentOfThePanelKeepsThePanelAlive)
{
    owner->ToggleProperties();
    CPropertyLink* link = owner->GetProperty();
    ASSERT_TRUE(link && link->GetModule());
    CInstCustom* panel = link->GetModule();
    auto* inner = static_cast<CInstCustom*>(
        panel->GetContents().AddComponent(panel->CreateComponent(CInstCustom::kTypeId, &engine, 30, 2)));
    CInst* deep = inner->GetContents().AddComponent(inner->CreateComponent(CInstAllIn::kTypeId, &engine, 2, 2));

    EXPECT_FALSE(CModuleRef(owner).KeepPropertyPanel()) << "a component of the schematic";
    EXPECT_FALSE(CModuleRef().KeepPropertyPanel());
    EXPECT_FALSE(link->IsPinned());
    EXPECT_TRUE(CModuleRef(deep).KeepPropertyPanel());
    EXPECT_TRUE(link->IsPinned());
    owner->ToggleProperties();
    owner->DestroyPropertyGui();
    EXPECT_EQ(link->GetModule(), panel);
}

// The label edit of an open property's owner gives it its new label and
// tells the panel, whose first input shows the owner's label, with a
// fresh trigger there.
TEST_F(PropertyTest, RenamingAnOpenPropertysOwnerTriggersThePanelsLabelInput)
{
    owner->ToggleProperties();
    CInstCustom* module = owner->GetProperty()->GetModule();
    ASSERT_NE(module, nullptr);
    CProbe* shows = AddProbe(20, 2, module);
    Connect(module->GetInputPort(0), 0, shows, 0, module);
    shows->triggers.clear();
    CModuleRef(owner).SetEditText("Cutoff");
    EXPECT_EQ(owner->GetLabel(), CString("Cutoff"));
    ASSERT_EQ(shows->triggers.size(), 1u);
    EXPECT_EQ(shows->triggers[0].second, 0);
    EXPECT_EQ(module->GetInputPort(0)->R2L_GetString(Id(), 0), CString("Cutoff"));

    owner->ToggleProperties();
    shows->triggers.clear();
    CModuleRef(owner).SetEditText("Closed");
    EXPECT_TRUE(shows->triggers.empty()) << "a closed panel hears nothing";
}

} // namespace
