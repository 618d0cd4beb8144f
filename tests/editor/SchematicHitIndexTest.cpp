// The hit index of the editing model: over random sequences of edits made
// the way the editor makes them (creating, deleting, moving and resizing
// components, linking them, undoing and redoing, zooming, entering a module
// and leaving it), the hit tests that look only at what the index finds
// near a point answer what the same tests over every component and link
// answer, at points on and around the components, their labels, their
// connectors and the links, and at random points.

#include "EditorFixture.h"

#include "editor/actions/ActionCreateNewLink.h"
#include "editor/actions/ActionDeleteSelected.h"
#include "editor/actions/ActionDropItems.h"
#include "editor/actions/ActionOffsetSelected.h"
#include "editor/actions/ActionRenameComponent.h"
#include "editor/actions/ActionResizeSelected.h"
#include "model/Link.h"
#include "model/LinkRef.h"

#include <random>
#include <vector>

namespace qmtest {
namespace {

// Float maths components (one Float input, one Float output) and plain modules.
constexpr short kTypes[] = {410, 411, 412, CInstCustom::kTypeId};

class SchematicHitIndexTest : public EditorTest {
protected:
    SchematicHitIndexTest()
    {
        root->SetZoom(8);
        inner = AddModule(30, 30);
        for (CInstCustom* module : {root, inner})
            for (int i = 0; i < 12; ++i)
                module->CreateComponentAt(static_cast<float>(48 * (i % 4) + 16), static_cast<float>(40 * (i / 4) + 16),
                                          410 + i % 3, 8);
    }

    CInstCustom* Shown() { return Model().GetShownModule(); }

    std::vector<CModuleRef> Components()
    {
        std::vector<CModuleRef> handles;
        CModuleContents& contents = Shown()->GetContents();
        for (int i = 0; i < contents.GetComponentCount(); ++i)
            if (contents.GetComponent(i))
                handles.emplace_back(contents.GetComponent(i));
        return handles;
    }

    // Points (schematic pixels) where something lies and around it.
    std::vector<PointF> Probes(std::mt19937& random)
    {
        const float z = Model().GetZoom();
        std::uniform_real_distribution<float> jitter(-1.5f * z, 1.5f * z);
        std::vector<PointF> points;
        const auto around = [&](const PointF& p) {
            points.push_back(p);
            for (int k = 0; k < 3; ++k)
                points.emplace_back(p.X + jitter(random), p.Y + jitter(random));
        };
        for (const CModuleRef& c : Components()) {
            const RectF r = c.GetViewRect(z);
            around(PointF(r.X + r.Width / 2, r.Y + r.Height / 2));
            around(PointF(r.X, r.Y));
            around(PointF(r.GetRight(), r.GetBottom()));
            around(PointF(r.X + z, r.Y - z)); // the label
            for (int n = 0; n < c.GetConnectorCount(); ++n)
                around(c.GetConnectorViewPos(n, z));
        }
        for (CLink* link : Shown()->GetContents().GetLinks()) {
            const CLinkRef l(link);
            const PointF a = l.GetSourcePos(), b = l.GetTargetPos();
            around(PointF((a.X + b.X) / 2 * z, (a.Y + b.Y) / 2 * z));
        }
        std::uniform_real_distribution<float> anywhere(-20.0f, 260.0f * z);
        for (int k = 0; k < 40; ++k)
            points.emplace_back(anywhere(random), anywhere(random) / 2);
        return points;
    }

    // Every probe answers alike with the index and without; counts the probes that hit something.
    void ExpectIndexAgreesWithScan(std::mt19937& random, const char* after)
    {
        for (const PointF& p : Probes(random)) {
            const CModuleRef indexed = Model().HitTestComponent(p), scanned = Model().HitTestComponentByScan(p);
            EXPECT_EQ(indexed.GetComponent(), scanned.GetComponent()) << after << " at " << p.X << ", " << p.Y;
            CModuleRef owner, scanOwner;
            int connector = -1, scanConnector = -1;
            const bool onConnector = Model().HitTestConnector(p, owner, connector);
            EXPECT_EQ(onConnector, Model().HitTestConnectorByScan(p, scanOwner, scanConnector)) << after;
            EXPECT_EQ(owner.GetComponent(), scanOwner.GetComponent()) << after;
            EXPECT_EQ(connector, scanConnector) << after;
            CLink* link = Model().HitTestLink(p);
            EXPECT_EQ(link, Model().HitTestLinkByScan(p)) << after << " at " << p.X << ", " << p.Y;
            hits += !scanned.IsEmpty();
            connectorHits += onConnector;
            linkHits += link != nullptr;
        }
    }

    // One random edit of the shown module, as the editor makes it; the name of what it did.
    const char* RandomEdit(std::mt19937& random)
    {
        const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        const std::vector<CModuleRef> all = Components();
        const int count = static_cast<int>(all.size());
        CSchematicModifier* model = &Model();
        const auto some = [&] {
            std::vector<CModuleRef> chosen{all[static_cast<std::size_t>(pick(count))]};
            if (const CModuleRef other = all[static_cast<std::size_t>(pick(count))]; !(other == chosen.front()))
                chosen.push_back(other);
            return chosen;
        };
        const int kind = count < 3 ? 0 : pick(10);
        switch (kind) {
        case 0: {
            const float z = Model().GetZoom();
            CInst* made = Shown()->CreateComponentAt(static_cast<float>(pick(50)) * z, static_cast<float>(pick(30)) * z,
                                                     kTypes[pick(4)], z);
            if (made)
                window.DoAction(std::make_unique<CActionDropItems>(model, std::vector<CModuleRef>{CModuleRef(made)},
                                                                   8.0f * pick(3), 8.0f * pick(3)));
            return "a creation";
        }
        case 1: window.DoAction(std::make_unique<CActionDeleteSelected>(model, some())); return "a deletion";
        case 2:
            window.DoAction(
                std::make_unique<CActionOffsetSelected>(model, some(), 8.0f * (pick(13) - 6), 8.0f * (pick(13) - 6)));
            return "a move";
        case 3: {
            const CModuleRef c = all[static_cast<std::size_t>(pick(count))];
            if (!c.CanResize())
                return "nothing";
            const RectF before = c.GetGridRect();
            const float z = Model().GetZoom();
            window.DoAction(std::make_unique<CActionResizeSelected>(
                model, before,
                RectF(before.X, before.Y, before.Width + z * (pick(7) - 3), before.Height + z * (pick(7) - 3)),
                std::vector<CModuleRef>{c}));
            return "a resize";
        }
        case 4: {
            const CModuleRef from = all[static_cast<std::size_t>(pick(count))],
                             to = all[static_cast<std::size_t>(pick(count))];
            if (from == to || from.GetComponent()->GetOutputCount() == 0 || to.GetComponent()->GetInputCount() == 0)
                return "nothing";
            window.DoAction(std::make_unique<CActionCreateNewLink>(model, from, 0, true, to, 0));
            return "a link";
        }
        case 5:
            window.DoAction(std::make_unique<CActionRenameComponent>(model, all[static_cast<std::size_t>(pick(count))],
                                                                     pick(2) ? "" : "a longer label"));
            return "a rename";
        case 6: window.UndoStep(); return "an undo";
        case 7: window.RedoStep(); return "a redo";
        case 8: Wheel(pick(2) ? 120 : -120, CPoint(pick(kWidth), pick(kHeight)), MK_CONTROL); return "a zoom";
        default:
            if (Shown() != root) {
                Model().GoToParent();
                return "leaving a module";
            }
            for (const CModuleRef& c : all)
                if (c.IsModule()) {
                    Model().EnterModule(c);
                    return "entering a module";
                }
            return "nothing";
        }
    }

    CInstCustom* inner = nullptr;
    int hits = 0, connectorHits = 0, linkHits = 0;
};

TEST_F(SchematicHitIndexTest, AnswersAsAScanOfEveryComponentAndLinkThroughRandomEdits)
{
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        ExpectIndexAgreesWithScan(random, "the start");
        for (int step = 0; step < 60; ++step) {
            const char* edit = RandomEdit(random);
            ExpectIndexAgreesWithScan(random, edit);
            if (HasFailure())
                FAIL() << "seed " << seed << ", step " << step << ": " << edit;
        }
    }
    // The probes found components, connectors and links, and the index
    // was used, not built anew for every query.
    EXPECT_GT(hits, 1000);
    EXPECT_GT(connectorHits, 100);
    EXPECT_GT(linkHits, 50);
    EXPECT_LT(Model().GetHitIndex().GetBuildCount(), static_cast<std::uint64_t>(hits));
}

// A pointer move over empty space builds the index once and looks at
// nothing far from the pointer: moves between two places build nothing more.
TEST_F(SchematicHitIndexTest, MovesOverAnUnchangedModuleBuildTheIndexOnce)
{
    SendMessage(window.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 3));
    const std::uint64_t built = Model().GetHitIndex().GetBuildCount();
    for (int i = 0; i < 10; ++i)
        SendMessage(window.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(i % 2 ? 5 : 7, 3));
    EXPECT_EQ(Model().GetHitIndex().GetBuildCount(), built);
    // A move of a component through the editor is seen by the next query.
    const CModuleRef first(root->GetContents().GetComponent(1));
    const RectF before = first.GetViewRect(Model().GetZoom());
    const PointF old(before.X + 2, before.Y + 2);
    ASSERT_EQ(Model().HitTestComponent(old).GetComponent(), first.GetComponent());
    window.DoAction(std::make_unique<CActionOffsetSelected>(&Model(), std::vector<CModuleRef>{first}, 0.0f, 8.0f * 30));
    EXPECT_NE(Model().HitTestComponent(old).GetComponent(), first.GetComponent());
    EXPECT_EQ(Model().HitTestComponent(PointF(old.X, old.Y + 8.0f * 30)).GetComponent(), first.GetComponent());
}

} // namespace
} // namespace qmtest
