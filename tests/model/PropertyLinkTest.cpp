// Property panels: the link to the property module, the property ports
// that answer from the owner, and the owner's open state and record.

#include "ModelFixture.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstProperty.h"
#include "model/InstPropertyPorts.h"
#include "model/PropertyLink.h"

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

} // namespace
