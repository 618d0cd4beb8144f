// The command bar's icons, drawn by the editing model, against a reference
// drawn from their definitions.

#include "DrawingTestSupport.h"

#include "editor/SchematicModifier.h"
#include "platform/Gdiplus.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

using namespace Gdiplus;

TEST(SchematicCommandIcons, EveryKindAndLookMatchesTheReference)
{
    // tests/drawing/reference/make_command_icon_references.py draws the same
    // pictures at zoom 16 from their definitions: the plain ones in a row,
    // the looks the selection gives below them.
    constexpr float z = 16, side = 2 * z, pitch = 40;
    TestCanvas canvas(600, 80);
    canvas.graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    Pen pen(Color(0xFF404040), z * 0.2f);
    for (int kind = 0; kind < 15; ++kind)
        CSchematicModifier::PaintCommandIcon(canvas.graphics, kind, RectF(4 + pitch * kind, 4, side, side), pen, z, {});
    using State = CSchematicModifier::CommandIconState;
    const struct {
        int kind;
        State state;
    } looks[] = {
        {CSchematicModifier::Properties, {true, false, false}},
        {CSchematicModifier::ToggleFrontPanel, {true, false, false}},
        {CSchematicModifier::ToggleFrontPanel, {false, true, false}},
        {CSchematicModifier::ToggleMinimize, {false, false, true}},
        {CSchematicModifier::ToggleShowInParentCommand, {false, false, true}},
        {CSchematicModifier::ToggleEditPanel, {false, false, true}},
    };
    for (int i = 0; i < static_cast<int>(std::size(looks)); ++i)
        CSchematicModifier::PaintCommandIcon(canvas.graphics, looks[i].kind,
                                             RectF(4 + pitch * i, 4 + pitch, side, side), pen, z, looks[i].state);
    EXPECT_TRUE(MatchesReference(canvas.bitmap, "command-icons.png", 8, 4));
}

} // namespace
