// The edit box base: its width, its output, its state record, its panel
// and its deferred redraws.

#include "components/data/ports/InstEditBase.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllIn.h"
#include "model/InstCustom.h"
#include "model/PrimitiveSymbol.h"
#include "model/PropertyLink.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>
#include "../../support/ArchiveBytes.h"

namespace {

using qmtest::SavedBytes;

constexpr short kBoxType = 962;

class CBox : public CInstEditBase {
public:
    using CInstEditBase::CInstEditBase;
    CString R2L_GetString(int, short) override { return m_text; }
};

class CTriggerSink : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short) override { ids.push_back(id); }
    std::vector<int> ids;
};

class EditBaseTest : public ::testing::Test {
protected:
    EditBaseTest()
    {
        static const bool built = [] {
            CreatePrimitiveSymbol(kBoxType).InitEditBox(ctString, ctString, 0xFF006000, "Text", 14.0f);
            return true;
        }();
        (void)built;
        box = Add(std::make_unique<CBox>(kBoxType, &synth, root.get(), 4, 4));
        auto* s = Add(std::make_unique<CTriggerSink>(kBoxType, &synth, root.get(), 30, 4));
        root->CreateLink(box, s, 0, 0);
        sink = s;
    }
    template <class T>
    T* Add(std::unique_ptr<T> component)
    {
        T* raw = component.get();
        root->GetContents().AddComponent(std::move(component));
        return raw;
    }
    CBox* LoadBox(std::vector<BYTE> bytes, WORD version)
    {
        CBox* copy = Add(std::make_unique<CBox>(kBoxType, &synth, root.get(), 0, 0));
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&file, CArchive::load);
        copy->LoadData(ar, version);
        return copy;
    }

    CSynth synth;
    std::unique_ptr<CInstCustom> root = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, nullptr, 0, 0);
    CBox* box = nullptr;
    CTriggerSink* sink = nullptr;
};

TEST_F(EditBaseTest, ResizingMovesTheOutputsToTheEditAreasEdge)
{
    EXPECT_EQ(box->GetEditWidth(), 10.0f);
    const struct {
        float width, editWidth;
        short offset;
    } cases[] = {{20.0f, 16.0f, 18}, {4.5f, 1.0f, 3}, {0.0f, 1.0f, 3}, {13.7f, 9.7f, 11}};
    for (const auto& c : cases) {
        box->Resize(c.width, 4.0f);
        EXPECT_FLOAT_EQ(box->GetEditWidth(), c.editWidth) << c.width;
        EXPECT_EQ(box->GetOutput(0)->GetXOffset(), c.offset) << c.width;
    }
    box->Resize(14.0f, 4.0f);
    const RectF rect = box->GetRect(2.0f);
    EXPECT_FLOAT_EQ(rect.Width, 28.0f);
    EXPECT_FLOAT_EQ(box->GetLabelRect(PointF(4, 4)).Width, 14.0f);
}

TEST_F(EditBaseTest, OutputFiresUnlessBusy)
{
    box->SetBusy(true);
    box->FireOutput();
    EXPECT_TRUE(sink->ids.empty());
    box->SetBusy(false);
    CEditBaseStateData state("new");
    box->SetData(&state);
    EXPECT_EQ(box->GetText(), CString("new"));
    ASSERT_EQ(sink->ids.size(), 1u);
    EXPECT_EQ(sink->ids[0], box->GetLastFiredId());
    std::unique_ptr<CStateData> copy(box->GetData());
    ASSERT_NE(dynamic_cast<CEditBaseStateData*>(copy.get()), nullptr);
    EXPECT_EQ(static_cast<CEditBaseStateData*>(copy.get())->text, CString("new"));
}

TEST_F(EditBaseTest, RecordGatesAndThePanel)
{
    box->Resize(18.0f, 4.0f);
    box->SetLabel("Name");
    box->SetText("abc");
    box->ToggleProperties();
    CPropertyLink* link = box->GetProperty();
    ASSERT_NE(link, nullptr);
    ASSERT_NE(link->GetModule(), nullptr);
    CInstCustom* panel = link->GetModule();
    ASSERT_EQ(panel->GetInputPortCount(), 2);
    EXPECT_EQ(panel->GetInputPort(0)->R2L_GetString(synth.NewRunTimeId(), 0), CString("Name"));
    EXPECT_EQ(panel->GetInputPort(1)->R2L_GetString(synth.NewRunTimeId(), 0), CString("abc"));

    const std::vector<BYTE> saved = SavedBytes([&](CArchive& ar) { box->SaveData(ar); });
    const std::vector<BYTE> head = SavedBytes([](CArchive& ar) { ar << 14.0f << BYTE{1} << BYTE{1}; });
    ASSERT_GE(saved.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), saved.begin()));
    CBox* copy = LoadBox(saved, 160);
    EXPECT_EQ(copy->GetEditWidth(), 14.0f);
    EXPECT_TRUE(copy->IsPropertyOpen());
    ASSERT_NE(copy->GetProperty(), nullptr);

    // Version 53 has no link byte: an open panel gets an empty link.
    CBox* old = LoadBox(SavedBytes([](CArchive& ar) { ar << 6.0f << BYTE{1}; }), 53);
    EXPECT_TRUE(old->IsPropertyOpen());
    ASSERT_NE(old->GetProperty(), nullptr);
    EXPECT_TRUE(old->GetProperty()->GetPanelEntries().empty());
    // Version 3 holds nothing of its own.
    CBox* oldest = LoadBox({}, 3);
    EXPECT_EQ(oldest->GetEditWidth(), 10.0f);
    EXPECT_FALSE(oldest->IsPropertyOpen());
}

TEST_F(EditBaseTest, RedrawsWaitForThePollWhileDeferred)
{
    const BYTE previous = DeferRedrawsFlag.load();
    DeferRedrawsFlag = 1;
    const std::size_t before = synth.GetRunState().DeferredItemCount();
    box->RequestRedraw();
    box->RequestRedraw();
    EXPECT_EQ(synth.GetRunState().DeferredItemCount(), before + 1);
    synth.GetRunState().PollDeferredItems();
    EXPECT_EQ(synth.GetRunState().DeferredItemCount(), before);
    box->RequestRedraw();
    root->GetContents().RemoveComponent(box).reset(); // leaves the polled items with it
    EXPECT_EQ(synth.GetRunState().DeferredItemCount(), before);
    DeferRedrawsFlag = previous;
}

} // namespace
