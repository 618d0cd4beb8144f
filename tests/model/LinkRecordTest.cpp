#include "ModelFixture.h"

#include "model/RunMode.h"
#include "platform/MessageBox.h"
#include "platform/TextException.h"

#include <string>

namespace qmtest {
namespace {

using Bytes = std::vector<BYTE>;

class LinkRecordTest : public ModelTest {
protected:
    LinkRecordTest()
    {
        root->SetLabel("Main");
        a = AddProbe(); // index 0
        b = AddProbe(); // index 1
    }

    // Loads one record into a new link of the root module; the link is
    // listed by the module as the loader would.
    CLink* LoadLink(const Bytes& record, WORD version)
    {
        auto* link = new CLink(root.get());
        root->GetContents().AddLink(link);
        LoadingArchive ar(record);
        link->Load(*ar, version);
        return link;
    }

    CProbe* a;
    CProbe* b;
};

TEST_F(LinkRecordTest, CurrentRecordBytes)
{
    CLink* link = Connect(a, 1, b, 2);
    link->EnsurePoints().AddPoint(3, 4);
    link->GetPoints()->AddPoint(1020, 0);
    const Bytes expected{0x02, 0x03, 0x00, 0x04, 0x00, 0xFC, 0x03, 0x00, 0x00, // two points
                         0x00, 0x00, 0x01, 0x01, 0x00, 0x02, 0x00, 0x00};      // 0:1 -> 1:2, orders 0 0
    EXPECT_EQ(SavedBytes([&](CArchive& ar) { link->Save(ar); }), expected);

    // Straight: the mark (-999, -999) follows the points; without a list nothing is written.
    link->SetStraight(true);
    EXPECT_EQ(SavedBytes([&](CArchive& ar) { link->Save(ar); })[0], 0x03);
    link->DeletePoints();
    EXPECT_EQ(SavedBytes([&](CArchive& ar) { link->Save(ar); })[0], 0x00);
    link->EnsurePoints();
    const Bytes straightOnly{0x01, 0x19, 0xFC, 0x19, 0xFC, 0x00, 0x00, 0x01, 0x01, 0x00, 0x02, 0x00, 0x00};
    EXPECT_EQ(SavedBytes([&](CArchive& ar) { link->Save(ar); }), straightOnly);

    // Reading it back sets the flag, makes an empty list and adds no point.
    CLink* loaded = LoadLink(straightOnly, 160);
    EXPECT_TRUE(loaded->IsStraight());
    ASSERT_NE(loaded->GetPoints(), nullptr);
    EXPECT_EQ(loaded->GetPoints()->GetCount(), 0);
    EXPECT_EQ(loaded->GetSource(), a->GetOutput(1));
    EXPECT_EQ(loaded->GetTarget(), b->GetInput(2));
    EXPECT_EQ(SavedBytes([&](CArchive& ar) { loaded->Save(ar); }), straightOnly);
}

TEST_F(LinkRecordTest, RecordsOfEachVersionForm)
{
    struct FormCase {
        WORD version;
        Bytes record;
        std::vector<std::pair<short, short>> points;
        bool straight;
    };
    const FormCase cases[] = {
        // 61: byte points, no order indexes.
        {61, {0x01, 0x05, 0x06, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}, {{5, 6}}, false},
        // 125: byte points, order indexes.
        {125,
         {0x02, 0x05, 0x06, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
         {{5, 6}, {255, 0}},
         false},
        // 160: 16-bit points; off-grid points are dropped, the mark sets the flag.
        {160,
         {0x04, 0x07, 0x00, 0x08, 0x00, 0xFD, 0x03, 0x00, 0x00, 0xFF, 0xFF, 0x01, 0x00,
          0x19, 0xFC, 0x19, 0xFC, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
         {{7, 8}},
         true},
        // The oldest form: one skipped 16-bit value, then the indexes.
        {1, {0x34, 0x12, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}, {}, false},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.version);
        // The oldest form belongs to module records older than version 3.
        root->SetRecordVersion(c.version <= 1 ? 2 : 160);
        CLink* link = LoadLink(c.record, c.version);
        EXPECT_EQ(link->GetSource(), a->GetOutput(0));
        EXPECT_EQ(link->GetTarget(), b->GetInput(0));
        EXPECT_EQ(link->IsStraight(), c.straight);
        const int count = link->GetPoints() ? link->GetPoints()->GetCount() : 0;
        ASSERT_EQ(count, static_cast<int>(c.points.size()));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(link->GetPoints()->GetX(i), c.points[i].first);
            EXPECT_EQ(link->GetPoints()->GetY(i), c.points[i].second);
        }

        // Saved again it is a current record that reads back the same.
        root->SetRecordVersion(160);
        const Bytes saved = SavedBytes([&](CArchive& ar) { link->Save(ar); });
        CLink* again = LoadLink(saved, 160);
        EXPECT_EQ(again->GetSource(), link->GetSource());
        EXPECT_EQ(again->GetTarget(), link->GetTarget());
        EXPECT_EQ(again->IsStraight(), link->IsStraight());
        EXPECT_EQ(SavedBytes([&](CArchive& ar) { again->Save(ar); }), saved);
    }
}

TEST_F(LinkRecordTest, OrderIndexesFromVersion62)
{
    // Two links into input 0 of b: stored target orders 1 and 0.
    const Bytes second{0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01};
    const Bytes first{0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00};
    CLink* stored1 = LoadLink(second, 62);
    CLink* stored0 = LoadLink(first, 62);
    EXPECT_EQ(b->GetInput(0)->GetLinks(), (std::vector<CLink*>{stored0, stored1}));

    // Version 61 has no order indexes: links keep the order they are loaded in.
    const Bytes old{0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01};
    CLink* old1 = LoadLink(old, 61);
    CLink* old2 = LoadLink(old, 61);
    EXPECT_EQ(b->GetInput(1)->GetLinks(), (std::vector<CLink*>{old1, old2}));
    EXPECT_EQ(old2->GetTargetOrder(), 1);
}

TEST_F(LinkRecordTest, PluginRunModeReadsBendPointsAndKeepsNone)
{
    SetRunMode(2);
    Bytes record{0x05};
    for (int i = 0; i < 5; ++i)
        record.insert(record.end(), {0x0A, 0x00, 0x0B, 0x00});
    record.insert(record.end(), {0x00, 0x00, 0x02, 0x01, 0x00, 0x03, 0x00, 0x00});
    CLink* link = LoadLink(record, 160);
    SetRunMode(0);
    EXPECT_EQ(link->GetPoints(), nullptr);
    EXPECT_EQ(link->GetSource(), a->GetOutput(2));
    EXPECT_EQ(link->GetTarget(), b->GetInput(3));
}

TEST_F(LinkRecordTest, DamagedRecordsEndTheLoad)
{
    struct BadCase {
        Bytes record;
        const char* text; // null: the archive's exception
    };
    const BadCase cases[] = {
        {{0x00, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}, "module \"Main\""}, // source -1
        {{0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00}, "module \"Main\""}, // target 2 of 2
        {{0x03, 0x01, 0x00}, nullptr},                                               // points cut short
        {{0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}, nullptr},                 // order index missing
    };
    for (const BadCase& c : cases) {
        if (c.text) {
            try {
                LoadLink(c.record, 160);
                ADD_FAILURE() << "no exception";
            } catch (const CTextException& e) {
                EXPECT_NE(CString(e.GetText()).Find(c.text), -1) << e.GetText().GetString();
            }
        } else {
            EXPECT_THROW(LoadLink(c.record, 160), CArchiveException);
        }
    }
}

TEST_F(LinkRecordTest, ConnectorIndexesWithoutAConnectorLeaveTheLinkUnattached)
{
    CLink* link = LoadLink({0x00, 0x00, 0x00, 0x09, 0x01, 0x00, 0x00, 0x00, 0x00}, 160);
    EXPECT_EQ(link->GetSource(), nullptr);
    EXPECT_EQ(link->GetTarget(), nullptr);
    EXPECT_TRUE(b->GetInput(0)->GetLinks().empty());
}

TEST_F(LinkRecordTest, EverySavedLinkReadsBack)
{
    // The count is one byte: a list holds at most 255 points, and a straight
    // link saves 254 of them beside its mark.
    CLink* link = Connect(a, 0, b, 0);
    CLinkPoints& points = link->EnsurePoints();
    for (int i = 0; i < 300; ++i)
        points.AddPoint(static_cast<short>(i % 1000), 1);
    EXPECT_EQ(points.GetCount(), CLinkPoints::kMaxPoints);
    EXPECT_FALSE(points.InsertPoint(0, 1, 1));

    for (bool straight : {false, true}) {
        link->SetStraight(straight);
        const Bytes saved = SavedBytes([&](CArchive& ar) { link->Save(ar); });
        CLink* loaded = LoadLink(saved, 160);
        EXPECT_EQ(loaded->IsStraight(), straight);
        EXPECT_EQ(loaded->GetPoints()->GetCount(), straight ? 254 : 255);
        EXPECT_EQ(loaded->GetTarget(), b->GetInput(0));
    }
}

TEST(LinkWithoutModule, ReportsAndRefusesToLoad)
{
    std::string shown;
    qm::ScopedMessageBoxHandler handler([&](const qm::MessageBoxRequest& request) {
        shown = request.text;
        return IDOK;
    });
    auto* link = new CLink(nullptr);
    EXPECT_EQ(shown, "CLink::CLink>pParentInstCustom==NULL");
    LoadingArchive ar(Bytes{0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00});
    EXPECT_THROW(link->Load(*ar, 160), CTextException);
    link->Delete();
}

TEST(LinkPointList, EditsActOnExistingPointsOnly)
{
    CLinkPoints points;
    points.AddPoint(1, 2);
    points.AddPoint(3, 4);
    EXPECT_FALSE(points.InsertPoint(2, 9, 9)); // not an existing point
    EXPECT_TRUE(points.InsertPoint(-5, 0, 0)); // below 0 counts as 0
    points.SetPoint(7, 5, 5);
    points.RemovePoint(7);
    EXPECT_EQ(points.GetCount(), 3);
    EXPECT_EQ(points.GetX(0), 0);
    EXPECT_EQ(points.GetX(9), 0);
    points.Offset(-2, 32767);
    EXPECT_EQ(points.GetX(0), -2);
    EXPECT_EQ(points.GetY(1), -32767); // 2 + 32767 wraps
    points.RemovePoint(0);
    EXPECT_EQ(points.GetX(0), -1);
}

} // namespace
} // namespace qmtest
