// An input's own rules: its names, the order of its links and how it
// combines the values of several links.

#include "model/ConnectorIn.h"

#include "model/CombineLists.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorType.h"
#include "model/Inst.h"
#include "model/Link.h"
#include "model/ModelEngine.h"
#include "model/symbols/PrimitiveSymbol.h"

#include <algorithm>

namespace {

// Holds the engine's array mutex for one scope (nothing without an engine).
class ArrayMutexScope {
public:
    // The owner pointer is kept so that the destructor unlocks through the same component that
    // locked. Copying is disabled because a second copy would unlock the mutex twice.
    explicit ArrayMutexScope(CInst* owner) : m_owner(owner)
    {
        if (m_owner)
            m_owner->LockArrayMutex();
    }
    ~ArrayMutexScope()
    {
        if (m_owner)
            m_owner->UnlockArrayMutex();
    }
    ArrayMutexScope(const ArrayMutexScope&) = delete;
    ArrayMutexScope& operator=(const ArrayMutexScope&) = delete;

private:
    CInst* m_owner;
};

} // namespace

CConnectorIn::CConnectorIn(CInst* owner, int index, short xOffset, short yOffset)
    : CConnectorBase(owner, index, xOffset, yOffset)
{}

CConnectorIn::~CConnectorIn()
{
    // Has to happen here and not in the base destructor: taking a link off the list calls IsInput,
    // which is pure virtual once this part of the object is gone.
    DeleteLinks();
}

// A label set on the connector wins over the one from the owner's symbol. With neither, the name
// is empty.
CString CConnectorIn::GetName()
{
    if (!GetLabel().IsEmpty())
        return GetLabel();
    const CSymbolPin* pin = GetSymbolPin();
    return pin ? pin->label : CString();
}

CString CConnectorIn::GetHint()
{
    const CSymbolPin* pin = GetSymbolPin();
    return pin && !pin->hint.IsEmpty() ? pin->hint : GetName();
}

bool CConnectorIn::IsPartOfProcess(CMonoSoundProcess* process)
{
    CInst* owner = GetOwner();
    return owner && owner->IsInputInProcess(process, static_cast<short>(GetIndex()));
}

void CConnectorIn::Trigger(int id)
{
    // Counted before the owner is told, so code that runs in response already sees the new count.
    // The count rises even without an owner.
    CountTrigger();
    if (CInst* owner = GetOwner())
        owner->L2R_TriggerId(id, static_cast<short>(GetIndex()));
}

// ---- Combining ---------------------------------------------------------------------

int CConnectorIn::GetInt(int id)
{
    int sum = 0;
    for (std::size_t l = 0; l < m_links.size(); ++l)
        AddElement(sum, m_links[l]->GetInt(id));
    return sum;
}

// Starts from the first link's value and not from 0, so a single link's value passes through
// unchanged; adding 0.0f would turn -0.0f into 0.0f.
float CConnectorIn::GetFloat(int id)
{
    if (m_links.empty())
        return 0.0f;
    float sum = m_links[0]->GetFloat(id);
    for (std::size_t l = 1; l < m_links.size(); ++l)
        sum += m_links[l]->GetFloat(id);
    return sum;
}

// A logical OR that stops at the first true link, so the links after it are not pulled for this
// id. No links gives false.
bool CConnectorIn::GetBoolean(int id)
{
    for (std::size_t l = 0; l < m_links.size(); ++l)
        if (m_links[l]->GetBoolean(id))
            return true;
    return false;
}

CString CConnectorIn::GetString(int id)
{
    CString text;
    for (std::size_t l = 0; l < m_links.size(); ++l)
        text += m_links[l]->GetString(id);
    return text;
}

// With one link the caller gets the pointer that link returns, with no combining. With several,
// the result is held in this input's combine state, in the same list the bus form uses, so do not
// keep the pointer across another array pull on this input.
IntArray* CConnectorIn::GetIntArray(int id)
{
    if (m_links.size() < 2)
        return m_links.empty() ? nullptr : m_links[0]->GetIntArray(id);
    return CombineLists(EnsureCombineState().intSums, m_links, [id](CLink* link) { return link->GetIntArray(id); });
}

FloatArray* CConnectorIn::GetFloatArray(int id)
{
    if (m_links.size() < 2)
        return m_links.empty() ? nullptr : m_links[0]->GetFloatArray(id);
    // The lock covers the combining of several lists and is released on return. It does not
    // protect the returned list while the caller reads it, and the single-link path above does not
    // take it.
    ArrayMutexScope lock(GetOwner());
    return CombineLists(EnsureCombineState().floatSums, m_links, [id](CLink* link) { return link->GetFloatArray(id); });
}

StringArray* CConnectorIn::GetStringArray(int id)
{
    if (m_links.size() < 2)
        return m_links.empty() ? nullptr : m_links[0]->GetStringArray(id);
    return CombineLists(EnsureCombineState().texts, m_links, [id](CLink* link) { return link->GetStringArray(id); });
}

// The bus getters follow the plain ones link by link, with the item name passed along: numbers are
// added, strings joined in list order, and arrays combined once there are two links.
int CConnectorIn::BusGetInt(const CString& name, int id)
{
    int sum = 0;
    for (std::size_t l = 0; l < m_links.size(); ++l)
        AddElement(sum, m_links[l]->BusGetInt(name, id));
    return sum;
}

float CConnectorIn::BusGetFloat(const CString& name, int id)
{
    if (m_links.empty())
        return 0.0f;
    float sum = m_links[0]->BusGetFloat(name, id);
    for (std::size_t l = 1; l < m_links.size(); ++l)
        sum += m_links[l]->BusGetFloat(name, id);
    return sum;
}

CString CConnectorIn::BusGetString(const CString& name, int id)
{
    CString text;
    for (std::size_t l = 0; l < m_links.size(); ++l)
        text += m_links[l]->BusGetString(name, id);
    return text;
}

IntArray* CConnectorIn::BusGetIntArray(const CString& name, int id)
{
    if (m_links.size() < 2)
        return m_links.empty() ? nullptr : m_links[0]->BusGetIntArray(name, id);
    return CombineLists(EnsureCombineState().intSums, m_links,
                        [&name, id](CLink* link) { return link->BusGetIntArray(name, id); });
}

FloatArray* CConnectorIn::BusGetFloatArray(const CString& name, int id)
{
    if (m_links.size() < 2)
        return m_links.empty() ? nullptr : m_links[0]->BusGetFloatArray(name, id);
    return CombineLists(EnsureCombineState().floatSums, m_links,
                        [&name, id](CLink* link) { return link->BusGetFloatArray(name, id); });
}

StringArray* CConnectorIn::BusGetStringArray(const CString& name, int id)
{
    if (m_links.size() < 2)
        return m_links.empty() ? nullptr : m_links[0]->BusGetStringArray(name, id);
    return CombineLists(EnsureCombineState().texts, m_links,
                        [&name, id](CLink* link) { return link->BusGetStringArray(name, id); });
}

CCombineState& CConnectorIn::EnsureCombineState()
{
    if (!m_combine)
        m_combine = std::make_unique<CCombineState>();
    return *m_combine;
}

// ---- Link order ------------------------------------------------------------------------

int CConnectorIn::AddLink(CLink* link, bool renumber, bool sort)
{
    return AppendLink(link, renumber, sort);
}

void CConnectorIn::SortLinks()
{
    SortLinksByOrder();
}

// Returns how many links remain, whether or not the link was listed, so the result does not tell
// if anything was removed.
int CConnectorIn::RemoveLink(CLink* link)
{
    UnlistLink(link);
    return GetLinkCount();
}

int CConnectorIn::InsertLinkAt(CLink* link)
{
    return ListLinkAtOrder(link);
}

// The target counts positions after the link has been taken out. Moving 1 to 2 in A B C D leaves A
// C D, then inserts B at 2: A C B D. A target of -1 or the count, here 4, appends.
bool CConnectorIn::MoveLink(int from, int to)
{
    const int count = GetLinkCount();
    // Rejects bad positions before anything is changed. The count itself passes this test because
    // it is valid as a target; as a source it is refused below.
    if (count == 0 || from < -1 || from > count || to < -1 || to > count)
        return false;
    if (from == -1)
        from = count - 1;
    if (from == count)
        return false;
    if (from == to)
        return true;
    CLink* link = m_links[from];
    m_links.erase(m_links.begin() + from);
    if (to == -1 || to >= GetLinkCount())
        m_links.push_back(link);
    else
        m_links.insert(m_links.begin() + to, link);
    // Links before the lower of the two positions have not moved and keep their order index. For
    // -1 the lower one is from, since std::min would pick -1 and renumber the whole list.
    RenumberLinks(to == -1 ? from : std::min(from, to));
    return true;
}

void CConnectorIn::DetachLinks()
{
    for (std::size_t l = 0; l < m_links.size(); ++l)
        m_links[l]->DetachOutput();
}

void CConnectorIn::ReattachLinks()
{
    for (std::size_t l = 0; l < m_links.size(); ++l)
        m_links[l]->ReattachOutput();
}

// Without an owner in an engine nothing is notified. Stream and Template inputs skip the value
// trigger, but both later notices go out for every type: first that the links changed, then the
// stream type update. That update takes a fresh id, so it is not mistaken for the trigger before
// it.
void CConnectorIn::OnLinksChanged()
{
    CInst* owner = GetOwner();
    if (!owner || !owner->GetEngine())
        return;
    const short index = static_cast<short>(GetIndex());
    const int type = GetType();
    if (!IsConnectorTypeOfClass(type, ctcAnyStream) && type != ctTemplate && owner->IsInputActive(index)) {
        // The component re-reads its inputs where the input asks for it
        // (by default, while it has links).
        CountTrigger();
        owner->L2R_TriggerId(owner->NewTriggerId(), index);
    }
    owner->OnInputLinksChanged(index);
    owner->L2R_UpdateStreamType(owner->NewTriggerId(), index);
}

// With several links the first one decides, so reordering the links can change the answer.
int CConnectorIn::GetSourceType()
{
    return m_links.empty() ? ctNone : m_links[0]->GetSourceType();
}

// An input with a concrete type answers for itself and ignores value. For Template or no type the
// owner is asked, with value and this input's index.
int CConnectorIn::GetLinkedInputType(int value)
{
    const int type = GetType();
    if (type != ctTemplate && type != ctNone)
        return type;
    CInst* owner = GetOwner();
    return owner ? owner->GetTemplateInputType(value, static_cast<short>(GetIndex())) : ctNone;
}
