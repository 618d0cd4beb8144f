// Placing components by placement id and from module files: where they
// land, what the special ids make, and that the window makes them one step
// to undo, selected, only when they are committed.

#include "EditorFixture.h"

#include "../support/ScopedXdgFolders.h"

#include "editor/library/Module.h"
#include "editor/toolbox/Toolbox.h"
#include "engine/Folders.h"
#include "model/InstAllOut.h"
#include "platform/Cp1252.h"
#include "ruby/InstRubyEdit.h"

#include <filesystem>
#include <unistd.h>

namespace qmtest {
namespace {

using namespace Gdiplus;

// Checks where the window puts new components, by turning a pixel point into grid units at a fixed
// zoom and comparing the result with positions worked out by hand. PlaceComponent takes an id
// whose sign and range choose what is made, while PlaceModuleFile reads a module from disk; both
// hand back a reference that is empty when nothing was made. Placing leaves the undo stack alone
// until CommitPlacedItems records the items together and selects them. Files for the module cases
// come from SaveModuleFile, which must run before the toolbox or the window reads them.
class PlaceComponentTest : public EditorTest {
protected:
    // The expected positions depend on this zoom: 80 pixels become grid unit 10 and 40 pixels
    // become 5.
    PlaceComponentTest() { root->SetZoom(8); }
    ~PlaceComponentTest() override
    {
        // The toolbox is a member of this class, so it is destroyed before the base fixture's
        // window. Both links are cut first, or either side could be left pointing at the other
        // while it goes.
        window.SetToolbox(nullptr);
        toolbox.AttachSchematicWnd(nullptr);
    }

    int Count(CInstCustom* module) { return module->GetContents().GetComponentCount(); }

    // A module file holding a module labelled label with one component inside.
    std::string SaveModuleFile(const std::string& path, const char* label)
    {
        // The source is built in the root only to be saved, and is taken out again once the file
        // is written, so counts made afterwards don't include it. The checks are EXPECT because
        // ASSERT cannot be used in a function that returns a value.
        CInstCustom* source = AddModule(100, 100);
        source->SetLabel(label);
        EXPECT_NE(source->GetContents().AddComponent(source->CreateComponent(11, &synth, 2, 2)), nullptr);
        CModule entry(label, source);
        EXPECT_TRUE(entry.SaveToFile(path.c_str()));
        root->GetContents().RemoveComponent(source);
        return path;
    }

    ScopedXdgFolders folders;
    CToolbox toolbox;
};

TEST_F(PlaceComponentTest, ComponentTypesArePlacedTwoUnitsAboveThePointSaveTheLevelOnesAndNeverAboveTheTop)
{
    // Zoom 8: two units are 16 pixels; a pixel point p lands on grid unit p / 8.
    const struct {
        int type;
        float y;
        float gridY;
    } cases[] = {
        {11, 40, 5},                           // level with the point
        {11, 8, 1},   {29, 40, 5}, {1, 40, 3}, // 40 - 16 = 24
        {1, 16, 0},                            // 16 - 16 = 0
        {1, 8, 0},                             // 16 would reach above the top: at the top
        {139, 40, 3},
    };
    CInstCustom* inner = AddModule(60, 60); // ports belong in a module below the top
    for (const auto& row : cases) {
        SCOPED_TRACE(row.type);
        // The module passed last becomes the parent, yet the position still comes from the point
        // alone: x is 80 / 8 = 10 although the parent itself sits at 60.
        const CModuleRef made = window.PlaceComponent(PointF(80, row.y), row.type, inner);
        ASSERT_FALSE(made.IsEmpty());
        EXPECT_EQ(made.GetTypeId(), row.type);
        EXPECT_EQ(made.GetParent().GetComponent(), inner);
        EXPECT_EQ(made.GetComponent()->GetX(), 10);
        EXPECT_EQ(made.GetComponent()->GetY(), row.gridY);
    }
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 0u) << "placed, not yet committed";
}

TEST_F(PlaceComponentTest, NegativeIdsMakeOutputPortsBelowTheTopRubyComponentsOrNothing)
{
    CInstCustom* inner = AddModule(60, 60);
    const int before = Count(root);
    EXPECT_TRUE(window.PlaceComponent(PointF(80, 40), -2039).IsEmpty()) << "no ports in the top module";
    // Nothing is attached to the window here, so -6 and -39, which the library can serve in the
    // next test, come back empty too.
    for (int id : {0, -3, -2000, -6, -39})
        EXPECT_TRUE(window.PlaceComponent(PointF(80, 40), id).IsEmpty()) << id << ": nothing (no toolbox)";
    EXPECT_EQ(Count(root), before);

    // The connector type is the id's distance below -2000, so -2039 gives 39. The same id was
    // refused above only because no inner module was passed.
    const CModuleRef port = window.PlaceComponent(PointF(80, 40), -2039, inner);
    ASSERT_FALSE(port.IsEmpty());
    EXPECT_EQ(port.GetTypeId(), CInstAllOut::kTypeId);
    EXPECT_EQ(port.GetConnectorType(0), 39) << "a Stream output port";
    EXPECT_EQ(port.GetComponent()->GetY(), 5) << "at the point itself";

    // For these ids the connector type is the id without its sign.
    const struct {
        int id, type;
    } ruby[] = {{-7, 7}, {-51, 51}};
    for (const auto& row : ruby) {
        SCOPED_TRACE(row.id);
        const CModuleRef made = window.PlaceComponent(PointF(80, 40), row.id);
        ASSERT_FALSE(made.IsEmpty());
        EXPECT_EQ(made.GetTypeId(), CInstRubyEdit::kTypeId);
        EXPECT_EQ(made.GetConnectorType(0), row.type);
        EXPECT_EQ(made.GetComponent()->GetY(), 5);
    }
}

TEST_F(PlaceComponentTest, ReadoutIdsInsertTheLibrarysSystemModuleOfTheirNameAUnitRightAndUp)
{
    // A System folder of the program's modules, for this test alone.
    const std::string system = Cp1252ToUtf8(GetModulesFolder()) + "/System/place-test-" + std::to_string(::getpid());
    std::filesystem::create_directories(system);
    // The destructor removes the folder even when a failed ASSERT leaves the test early.
    struct Remove {
        std::string folder;
        ~Remove() { std::filesystem::remove_all(folder); }
    } remove{system};
    SaveModuleFile(system + "/Mono Readout.hom", "Mono Readout");
    // The file has to be there before the folder is added; the 1 expected matches the single
    // module saved in it.
    ASSERT_EQ(toolbox.AddModuleFolder(system.c_str()), 1);
    toolbox.AttachSchematicWnd(&window);

    // Two different ids lead to the same module, and the second is placed with the first still
    // there.
    for (int id : {-6, -39}) {
        SCOPED_TRACE(id);
        const CModuleRef made = window.PlaceComponent(PointF(80, 40), id);
        ASSERT_FALSE(made.IsEmpty());
        ASSERT_TRUE(made.IsModule());
        EXPECT_STREQ(made.GetLabel().GetString(), "Mono Readout");
        EXPECT_EQ(made.GetComponent()->GetX(), 11); // (80 + 8) / 8
        EXPECT_EQ(made.GetComponent()->GetY(), 4);  // (40 - 8) / 8
        EXPECT_EQ(made.GetModule()->GetContents().GetComponentCount(), 1);
    }
    EXPECT_TRUE(window.PlaceComponent(PointF(80, 40), -5).IsEmpty()) << "no \"Poly Readout\" in the library";
}

TEST_F(PlaceComponentTest, AModuleFileIsPlacedAtThePointAndCommittedAsOneSelectedStep)
{
    const std::string path = SaveModuleFile(folders.Path("filter.hom"), "Filter");
    EXPECT_TRUE(window.PlaceModuleFile(PointF(80, 40), folders.Path("missing.hom").c_str()).IsEmpty());
    // Counted after the saved source has left the root and before anything is placed, so this is
    // the number the undo must bring back.
    const int before = Count(root);

    const CModuleRef made = window.PlaceModuleFile(PointF(80, 40), path.c_str());
    ASSERT_FALSE(made.IsEmpty());
    ASSERT_TRUE(made.IsModule());
    EXPECT_STREQ(made.GetLabel().GetString(), "Filter");
    EXPECT_EQ(made.GetComponent()->GetX(), 10);
    EXPECT_EQ(made.GetComponent()->GetY(), 5);
    EXPECT_EQ(made.GetModule()->GetContents().GetComponentCount(), 1) << "with what the file's module holds";
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 0u);

    const CModuleRef part = window.PlaceComponent(PointF(160, 40), 11);
    // Two separate placements go in one call, so a single undo step has to cover both, and the
    // selection keeps the order in which they were passed.
    window.CommitPlacedItems({made, part});
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 1u);
    EXPECT_EQ(Model().GetSelection(), (std::vector<CModuleRef>{made, part}));
    EXPECT_EQ(Count(root), before + 2);
    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(Count(root), before) << "both go with one step";
    ASSERT_TRUE(window.RedoStep());
    EXPECT_EQ(Count(root), before + 2);
}

} // namespace
} // namespace qmtest
