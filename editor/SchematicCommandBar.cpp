// Where the buttons of the command bar under the selection lie: one square
// of two grid units per command, half a unit in from the selection's left
// edge and a pixel below it.

#include "editor/SchematicModifier.h"

#include <limits>

int CSchematicModifier::GetCommandAt(int index) const
{
    const std::vector<int> commands = GetCommands();
    return index >= 0 && index < static_cast<int>(commands.size()) ? commands[static_cast<std::size_t>(index)] : -1;
}

RectF CSchematicModifier::GetCommandRect(int index) const
{
    const RectF bounds = GetSelectionBounds(true, false);
    const float z = GetZoom();
    return RectF(bounds.X + z * 0.5f + static_cast<float>(index) * 2 * z, bounds.Y + bounds.Height + 1, 2 * z, 2 * z);
}

int CSchematicModifier::HitTestCommandBar(const PointF& point) const
{
    constexpr float kEpsilon = std::numeric_limits<float>::epsilon();
    const RectF bounds = GetSelectionBounds(true, false);
    const int count = static_cast<int>(GetCommands().size());
    if (bounds.Width <= kEpsilon || bounds.Height <= kEpsilon || count == 0)
        return -1;
    for (int i = 0; i < count; ++i) {
        const RectF r = GetCommandRect(i);
        if (point.X >= r.X && point.X < r.X + r.Width && point.Y >= r.Y && point.Y < r.Y + r.Height)
            return i;
    }
    return -1;
}
