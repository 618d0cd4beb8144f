// The type palette over a connector whose type may change: a type clicked
// there changes the connector as a step to undo, and the palette goes once
// it has closed.

#include "EditorFixture.h"

#include "platform/WindowInput.h"

namespace qmtest {
namespace {

// A component whose input may be a Float or an Int.
class CRetypablePart : public CInst {
public:
    CRetypablePart(CInstCustom* parent, int x, int y) : CInst(958, nullptr, parent, x, y)
    {
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 0))->SetType(ctFloat);
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctFloat);
    }
    bool CanChangeInputType(short /*index*/) override { return true; }
    std::vector<int> GetAllowedInputTypes(short /*index*/) override { return {ctFloat, ctInt}; }
};

using ConnectorPaletteTest = EditorTest;

TEST_F(ConnectorPaletteTest, ATypeClickedInThePaletteChangesTheConnectorAsAStepToUndo)
{
    root->SetZoom(8);
    CInst* part = root->GetContents().AddComponent(std::make_unique<CRetypablePart>(root, 10, 10));
    ASSERT_TRUE(window.OpenConnectorPalette(CModuleRef(part), 0, CPoint(100, 100)));
    CIOModifierWnd* palette = window.GetConnectorPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetChosenType(), ctFloat);

    // Int is the second button of the only row (26, 4).
    qm::DeliverMouseButton(palette->GetSafeHwnd(), POINT{30, 10}, MouseButton::Left, true);
    qm::DeliverMouseButton(palette->GetSafeHwnd(), POINT{30, 10}, MouseButton::Left, false);
    loop.Pump();
    EXPECT_EQ(part->GetInput(0)->GetType(), ctInt);
    EXPECT_EQ(window.GetConnectorPalette(), nullptr) << "deleted once closed";
    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(part->GetInput(0)->GetType(), ctFloat);
    ASSERT_TRUE(window.RedoStep());
    EXPECT_EQ(part->GetInput(0)->GetType(), ctInt);
}

} // namespace
} // namespace qmtest
