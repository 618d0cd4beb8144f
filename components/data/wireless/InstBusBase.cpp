/*
 * Keeps the state that both bus components need: the parsed item names and the body width. The
 * names are read lazily through EnsureParsed, while Parse reads them afresh. Each change of width
 * has to be followed by PlaceOutputs, because the outputs store their own x offset;
 * LoadCountAndWidth leaves that call to its caller.
 */
#include "components/data/wireless/InstBusBase.h"

#include "components/data/wireless/BusItems.h"
#include "engine/DrawnPinChange.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/Archive.h"

#include <algorithm>

namespace {

// Files from this version on keep the width.
constexpr WORD kWidthVersion = 91;
// The width of a component without a symbol, and the widest a record may
// make one (the grid's extent).
constexpr float kPlainSymbolWidth = 8.0f;
constexpr float kMostWidth = 1020.0f;

} // namespace

CInstBusBase::CInstBusBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y), m_width(MinimumWidth())
{
    PlaceOutputs();
    QueueForInit();
}

CInstBusBase::~CInstBusBase()
{
    ForgetDrawnPinChanges(*this);
}

float CInstBusBase::MinimumWidth() const
{
    return (m_symbol ? m_symbol->GetWidth() : kPlainSymbolWidth) - 2.0f;
}

void CInstBusBase::PlaceOutputs()
{
    for (int j = 0; j < GetOutputCount(); ++j) {
        GetOutput(j)->SetIndex(j);
        // The cast cuts the width to whole grid units, so a width of 6.7 puts the outputs at x =
        // 6.
        GetOutput(j)->SetOffset(static_cast<short>(m_width), GetOutput(j)->GetYOffset());
    }
}

RectF CInstBusBase::GetLabelRect(const PointF& position)
{
    return RectF(position.X, position.Y - 1.5f, m_width + 2.0f, 2.0f);
}

void CInstBusBase::Resize(float width, float /*height*/)
{
    // The width passed in includes the 2 units that m_width leaves out. Without a symbol the
    // minimum is 6, so a request for 5 becomes max(5, 8) - 2 = 6.
    m_width = std::max(width, MinimumWidth() + 2.0f) - 2.0f;
    PlaceOutputs();
}

BYTE CInstBusBase::LoadCountAndWidth(CArchive& ar, WORD version)
{
    BYTE count = 0;
    ar >> count;
    if (version >= kWidthVersion) {
        ar >> m_width;
        // Also a width that is not a number.
        if (!(m_width >= MinimumWidth()))
            m_width = MinimumWidth();
        m_width = std::min(m_width, kMostWidth);
    }
    return count;
}

void CInstBusBase::SaveCountAndWidth(CArchive& ar, int count)
{
    ar << static_cast<BYTE>(std::clamp(count, 0, static_cast<int>(kMaxBusItems))) << m_width;
}

const StringArray& CInstBusBase::GetItemNames()
{
    EnsureParsed();
    return m_names;
}

void CInstBusBase::EnsureParsed()
{
    if (!m_parsed)
        Parse();
}

void CInstBusBase::Parse()
{
    CConnectorIn* names = GetInput(0);
    m_names = ParseBusItemNames(names ? names->GetString(NewTriggerId()) : CString());
    // Set even when the list came out empty, so EnsureParsed does not pull the input again on each
    // call.
    m_parsed = true;
}
