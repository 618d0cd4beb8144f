// The link record of schematic files (little-endian), by file version:
//   point count n        BYTE                     (absent in the oldest form)
//   n points             x, y as BYTEs below 126, as shorts from 126
//   source component     short    (component and connector indexes as
//   source output        BYTE      stored in the same file)
//   target component     short
//   target input         BYTE
//   source order index   BYTE     from version 62 (the low byte of the
//   target order index   BYTE     from version 62  order index)
// The oldest form (file version 1 or below in a module record below 3) has
// one 16-bit value, skipped, in place of the count and the points. The
// straight flag is saved as a last point (-999, -999).

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/RunMode.h"
#include "platform/Archive.h"
#include "platform/TextException.h"

#include <algorithm>

namespace {

constexpr WORD kFirstWordPointVersion = 126;
constexpr WORD kFirstOrderIndexVersion = 62;
constexpr int kMaxRecordPoints = 255; // the count is one byte

// Load error texts (string resources 19257, 19208, 19255 and 19256).
constexpr LPCSTR kNoModuleText = "Link load: the link has no module";
constexpr LPCSTR kBadIndexText = "Link load: a link in module \"%s\" refers to a component that does not exist";
constexpr LPCSTR kNoSourceText = "Link load: the source component %d of a link in module \"%s\" is missing";
constexpr LPCSTR kNoTargetText = "Link load: the target component %d of a link in module \"%s\" is missing";

// A record keeps the low byte of an order index. At a connector that lists
// 256 links or more already, the index is the one with that low byte among
// the last 256 positions: the contents writer lists the links of such a
// connector in its order (LinkRecordOrder.h), so the k-th one read is k.
// Below that the byte is the index, as it always was.
int RestoredOrder(BYTE stored, int listed)
{
    constexpr int kByteOrders = 256;
    return listed < kByteOrders ? stored : listed - ((listed - stored) & (kByteOrders - 1));
}

bool IsOldestForm(WORD version, const CInstCustom& module)
{
    return version <= 1 && module.GetRecordVersion() < 3;
}

bool IsOnGrid(short x, short y)
{
    return x >= 0 && x <= CLink::kMaxCoordinate && y >= 0 && y <= CLink::kMaxCoordinate;
}

} // namespace

void CLink::Save(CArchive& ar, int sourceOrder, int targetOrder)
{
    // The count is one byte: a straight link keeps room for its mark, and
    // points beyond what a record holds are not written.
    const bool straight = IsStraight();
    int points = m_points ? m_points->GetCount() : 0;
    if (m_points)
        points = std::min(points, kMaxRecordPoints - (straight ? 1 : 0));
    const int n = m_points ? points + (straight ? 1 : 0) : 0;
    ar << static_cast<BYTE>(n);
    for (int i = 0; i < points; ++i)
        ar << m_points->GetX(i) << m_points->GetY(i);
    if (m_points && straight)
        ar << kStraightMark << kStraightMark;

    const CInst* sourceOwner = m_source ? m_source->GetOwner() : nullptr;
    const CInst* targetOwner = m_target ? m_target->GetOwner() : nullptr;
    ar << static_cast<short>(sourceOwner ? sourceOwner->GetIndex() : -1);
    ar << static_cast<BYTE>(m_source ? m_source->GetIndex() : 0);
    ar << static_cast<short>(targetOwner ? targetOwner->GetIndex() : -1);
    ar << static_cast<BYTE>(m_target ? m_target->GetIndex() : 0);
    ar << static_cast<BYTE>(sourceOrder) << static_cast<BYTE>(targetOrder);
}

void CLink::Load(CArchive& ar, WORD version)
{
    if (!m_module)
        throw CTextException(kNoModuleText);

    // In the plug-in run modes bend points are read and dropped.
    const bool keepPoints = !IsPluginOrExportRunMode();
    if (IsOldestForm(version, *m_module)) {
        WORD skipped;
        ar >> skipped;
    } else {
        BYTE n;
        ar >> n;
        if (n > 0 && !m_points && keepPoints)
            m_points = std::make_unique<CLinkPoints>();
        for (int i = 0; i < n; ++i) {
            if (version < kFirstWordPointVersion) {
                BYTE x, y;
                ar >> x >> y;
                if (keepPoints)
                    m_points->AddPoint(x, y);
            } else {
                short x, y;
                ar >> x >> y;
                if (x == kStraightMark && y == kStraightMark)
                    m_flags |= lfStraight;
                else if (IsOnGrid(x, y) && keepPoints)
                    m_points->AddPoint(x, y);
            }
        }
    }

    short sourceIndex, targetIndex;
    BYTE sourceConnector, targetConnector;
    ar >> sourceIndex >> sourceConnector >> targetIndex >> targetConnector;
    BYTE sourceOrder = 0, targetOrder = 0;
    if (version >= kFirstOrderIndexVersion)
        ar >> sourceOrder >> targetOrder;

    CModuleContents& contents = m_module->GetContents();
    const int count = contents.GetComponentCount();
    CString text;
    if (sourceIndex < 0 || sourceIndex >= count || targetIndex < 0 || targetIndex >= count) {
        text.Format(kBadIndexText, m_module->GetLabel().GetString());
        throw CTextException(text);
    }
    CInst* sourceComponent = contents.GetComponent(sourceIndex);
    CInst* targetComponent = contents.GetComponent(targetIndex);
    if (!sourceComponent) {
        text.Format(kNoSourceText, sourceIndex, m_module->GetLabel().GetString());
        throw CTextException(text);
    }
    if (!targetComponent) {
        text.Format(kNoTargetText, targetIndex, m_module->GetLabel().GetString());
        throw CTextException(text);
    }

    CConnectorOut* source = sourceComponent->GetOutputForLink(sourceConnector);
    CConnectorIn* target = targetComponent->GetInputForLink(targetConnector);
    if (!source || !target)
        return; // stays unattached; the loader drops it
    m_source = source;
    m_target = target;
    m_sourceOrder = RestoredOrder(sourceOrder, source->GetLinkCount());
    m_targetOrder = RestoredOrder(targetOrder, target->GetLinkCount());
    const bool sort = version >= kFirstOrderIndexVersion;
    m_source->AddLink(this, false, sort);
    m_target->AddLink(this, false, sort);
}
