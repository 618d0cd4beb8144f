#pragma once

// The connector-type registry: one read-only record per connector type id
// (name, ARGB colour, icon), built on first use and kept until the process
// ends, so connectors and symbol pins hold plain pointers to the records.

#include "model/ConnectorTypeId.h"
#include "platform/CString.h"
#include "platform/Geometry.h"
#include "platform/WinTypes.h"

#include <array>
#include <memory>
#include <vector>

// One drawing element of a type icon, in the icon's unit square (-1..1,
// centred on the connector point). The drawing layer turns each element into
// its shape object: EllipseFilled, Ellipse, RectFilled, Line (from (x, y) to
// (x + w, y + h)), Arc (start and sweep in degrees, clockwise from +x) and
// the D frame, a closed figure of the line (-0.8, -0.9)-(0, -0.9), the arc
// in box (-0.9, -0.9, 1.8, 1.8) from -90 sweeping 180 and the line
// (0, 0.9)-(-0.8, 0.9), filled (DFrameFilled) or outlined (DFrameOutline).
enum class IconShape : BYTE { EllipseFilled, Ellipse, RectFilled, Line, Arc, DFrameFilled, DFrameOutline };

struct ConnectorIconElement {
    IconShape shape;
    float x, y, w, h;
    float startAngle = 0.0f, sweepAngle = 0.0f; // arcs only
    float penWidth = 0.0f;                      // outlines, lines and arcs; pens are solid
    DWORD colour = 0;
    bool shadow = false; // frame elements draw only their shadow in the shadow pass
};

class CGraphicsObj;
namespace Gdiplus {
class Graphics;
}

class CConnectorType {
public:
    CConnectorType(int id, LPCSTR name, DWORD colour);
    ~CConnectorType();
    CConnectorType(const CConnectorType&) = delete;
    CConnectorType& operator=(const CConnectorType&) = delete;

    int GetId() const { return m_id; }
    CString GetName() const { return m_name; }
    // The colour, emphasised by intensity (0..1): light types blend towards
    // white, the others towards black; intensity <= 0 gives the plain colour.
    DWORD GetColour(float intensity) const;
    const std::vector<ConnectorIconElement>& GetIcon() const { return m_icon; }

    // Used only while the table is built; later elements draw over earlier ones.
    void AddIconElement(const ConnectorIconElement& element);

    // The icon centred on (x, y) of the scaled coordinates: its unit square
    // covers (x +- 1) * scale, (y +- 1) * scale. A shadow pass draws the
    // frame's shadow and paints the glyph. Drawing belongs to one thread.
    void Draw(Gdiplus::Graphics& g, float scale, float x, float y, bool shadow) const;
    // Centred in the rectangle, as large as its shorter side allows.
    void DrawInRect(Gdiplus::Graphics& g, const RectF& rect, bool shadow) const;

private:
    // Element i at the scale and offset, as its shadow when cast.
    void DrawElement(Gdiplus::Graphics& g, std::size_t i, float scale, const PointF& offset, bool cast) const;

    int m_id;
    CString m_name;
    DWORD m_colour;
    std::vector<ConnectorIconElement> m_icon;
    std::vector<std::unique_ptr<CGraphicsObj>> m_shapes; // the icon's elements as drawing objects
};

// The process-wide table: 52 slots by id, null where an id has no type.
using ConnectorTypeSlots = std::array<std::unique_ptr<const CConnectorType>, kConnectorTypeSlots>;
const ConnectorTypeSlots& ConnectorTypeTable();

// The record of an id; null above 51 or for an id without a type.
const CConnectorType* GetConnectorType(unsigned int id);
// The name of an id; empty above 51 or for an id without a type.
CString GetConnectorTypeName(unsigned int id);

// The 39 ids offered to the user, in menu order.
std::vector<int> BuildConnectorTypeMenuOrder();

// Sort order of allowed-type lists: 0 and 20 before every other id, the rest ascending.
bool ConnectorTypeLess(int a, int b);

// Icon builders: the circle, array and D frames in fill and outline colours.
void AddConnectorTypeFrameIcon(CConnectorType& type, DWORD fill, DWORD outline);
void AddConnectorTypeArrayFrameIcon(CConnectorType& type, DWORD fill, DWORD outline);
void AddConnectorTypePathIcon(CConnectorType& type, DWORD fill, DWORD outline);
