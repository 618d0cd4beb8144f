// An output's own rules: its names, the order of its links, triggers and
// the conversion of its owner's value to the type a consumer asks for.

#include "model/ConnectorOut.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorType.h"
#include "model/Inst.h"
#include "model/Link.h"
#include "model/ModelEngine.h"
#include "model/MonoSoundProcess.h"
#include "model/RelayHelpers.h"
#include "model/TimedEventBase.h"
#include "model/symbols/PrimitiveSymbol.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The board component's outputs named "Unique..." carry whole numbers
// whatever their connector type.
constexpr short kGrisboxTypeId = 1074;

// The texts that count as true, compared after turning the text to upper case.
constexpr LPCSTR kTrueTexts[] = {"TRUE", "YES", "T", "Y", "ON"};

// The text arrives by value, so turning it to upper case here leaves the caller's string alone.
// The whole text has to match: "yes" is true, "yes please" and "1" are not.
bool IsTrueText(CString text)
{
    text.MakeUpper();
    return std::any_of(std::begin(kTrueTexts), std::end(kTrueTexts), [&](LPCSTR t) { return text == t; });
}

// Floats become integers moved 0.00001 away from zero and truncated, so
// that 2.999995 gives 3. Values beyond the int range saturate; NaN gives 0.
int FloatToInt(float value)
{
    // The step is added in double because a float near 1000 is too coarse to hold a change of
    // 0.00001 and would lose it.
    const double nudged = value < 0.0f ? static_cast<double>(value) - 0.00001 : static_cast<double>(value) + 0.00001;
    // NaN fails every ordered comparison, so it would slip past both range checks below and reach
    // the cast, whose result would then be undefined.
    if (std::isnan(nudged))
        return 0;
    // The range is tested before the cast, since converting a floating value that does not fit an
    // int is undefined in C++.
    if (nudged >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (nudged <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(nudged);
}

// The integer at the start of a text, as the C library reads it (0 when
// there is none; out-of-range values saturate).
int LeadingInt(const CString& text)
{
    // Reading stops at the first character that cannot belong to the number: "12abc" gives 12,
    // "3.9" gives 3, "abc" gives 0.
    const long value = std::strtol(text, nullptr, 10);
    // Where long is wider than int the clamp keeps the narrowing cast from wrapping; where both
    // have 32 bits it changes nothing.
    return static_cast<int>(std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Same rule as LeadingInt, for floats: "2.5 Hz" gives 2.5 and a text without a leading number
// gives 0.
float LeadingFloat(const CString& text)
{
    return std::strtof(text, nullptr);
}

// A null list counts as empty, so the conversions can pass on the owner's answer without testing
// it first.
template <class List>
int ElementCount(const List* list)
{
    return list ? static_cast<int>(list->size()) : 0;
}

// Every element ends with a line break, the last one too: 1 and 2 give two complete lines. A null
// or empty list gives an empty text.
template <class List, class Format>
CString JoinLines(const List* list, Format format)
{
    CString text;
    if (list)
        for (const auto& element : *list)
            text += format(element) + "\r\n";
    return text;
}

CString IntText(int value)
{
    CString text;
    text.Format("%d", value);
    return text;
}

} // namespace

CConnectorOut::CConnectorOut(CInst* owner, int index, short xOffset, short yOffset)
    : CConnectorBase(owner, index, xOffset, yOffset)
{}

CConnectorOut::~CConnectorOut()
{
    // Runs while the members still exist, so that no sound process keeps this output in its
    // listeners after it is gone.
    Disconnect();
}

void CConnectorOut::Disconnect()
{
    DeleteLinks(); // each removal drops the stream value slot
    // Called once more for an output that had no link to remove but does have a slot. A second
    // drop finds no slot and does no harm.
    DropStreamValueSlot();
}

void CConnectorOut::DropStreamValueSlot()
{
    // The process this output writes its value into may outlive the slot
    // and the output (its component is destroyed later in the same
    // clearing): it stops telling the output of its removal.
    if (m_valueSlot && m_valueSlot->process)
        m_valueSlot->process->RemoveRemoveListener(this);
    // Lowered before the slot is freed, so an UpdateStreamValue that starts afterwards leaves at
    // the flag and never asks for the audio lock.
    m_hasValueSlot.store(false, std::memory_order_release);
    m_valueSlot.reset();
}

CString CConnectorOut::GetName()
{
    // A label set on the connector wins over the pin's own label. GetInt tests the start of this
    // name, so relabelling can change how an output converts.
    if (!GetLabel().IsEmpty())
        return GetLabel();
    const CSymbolPin* pin = GetSymbolPin();
    return pin ? pin->label : CString();
}

CString CConnectorOut::GetHint()
{
    const CSymbolPin* pin = GetSymbolPin();
    return pin && !pin->hint.IsEmpty() ? pin->hint : GetName();
}

bool CConnectorOut::IsPartOfProcess(CMonoSoundProcess* process)
{
    CInst* owner = GetOwner();
    return owner && owner->IsOutputInProcess(process, static_cast<short>(GetIndex()));
}

// ---- Triggers ----------------------------------------------------------------------------

void CConnectorOut::Trigger(int id)
{
    CountTrigger();
    CInst* owner = GetOwner();
    IModelEngine* engine = owner ? owner->GetEngine() : nullptr;
    // Decided once, before the walk, so that raising and lowering the depth stay paired even if
    // the number of links changes while the receivers run.
    const bool multiLink = m_links.size() >= 2 && engine;
    if (multiLink)
        engine->RaiseMultiLinkTriggerDepth();
    ForEachLink(m_links, [&](CLink* link) { link->Trigger(id); });
    // The depth is read again after the walk and lowered only while above zero, so this call
    // cannot take it below zero.
    if (multiLink && engine->GetMultiLinkTriggerDepth() > 0)
        engine->LowerMultiLinkTriggerDepth();
    // These are the types FeedsStreamValue accepts, and the two lists must stay in step. The value
    // slot is refreshed after the links have been triggered, with the same id.
    switch (GetType()) {
    case ctString:
    case ctFloat:
    case ctInt:
    case ctBoolean:
    case ctValue: UpdateStreamValue(id); break;
    default: break;
    }
}

ITimedEventTarget* CConnectorOut::GetEventOwner() const
{
    // GetOwner only reads; it is not const for its overrides' sake.
    return const_cast<CConnectorOut*>(this)->GetOwner();
}

void CConnectorOut::SendTimedEvent(CTimedEventBase* event)
{
    if (m_links.size() == 1) {
        // With a single receiver nobody else can see a changed value, so the stash is not needed.
        m_links[0]->SendTimedEvent(event);
    } else {
        // A receiver may change the event's value; every receiver sees the
        // value the event carried when it fired.
        event->StashValue();
        ForEachLink(m_links, [&](CLink* link) {
            // Restored before each send: if the event fired with 1 and the first receiver sets it
            // to 5, the second still sees 1.
            event->UnstashValue();
            link->SendTimedEvent(event);
        });
    }
    // No trigger id comes with an event, so the pull that refreshes the slot gets a new one.
    if (GetType() == ctValue && GetOwner())
        UpdateStreamValue(GetOwner()->NewTriggerId());
}

// ---- Conversions -------------------------------------------------------------------------

int CConnectorOut::GetInt(int id)
{
    CInst* owner = GetOwner();
    if (!owner)
        return 0;
    const short index = static_cast<short>(GetIndex());
    // Tested before the type, so such an output of type String gives the owner's integer instead
    // of one parsed from its text.
    if (owner->GetTypeId() == kGrisboxTypeId && GetName().Left(6) == "Unique")
        return owner->R2L_GetInt(id, index);
    switch (GetType()) {
    case ctString: {
        const CString text = owner->R2L_GetString(id, index);
        // The true texts are tried first: "on" gives 1, "42 dB" gives 42, and "false" gives 0
        // because it has no leading number.
        return IsTrueText(text) ? 1 : LeadingInt(text);
    }
    case ctFloat: return FloatToInt(owner->R2L_GetFloat(id, index));
    case ctTrigger: return 0;
    case ctBoolean: return owner->R2L_GetBoolean(id, index) ? 1 : 0;
    // An array converts to its number of elements, not to any of its values: three floats give 3.
    case ctFloatArray: return ElementCount(owner->R2L_GetFloatArray(id, index));
    case ctStringArray: return ElementCount(owner->R2L_GetStringArray(id, index));
    default: return owner->R2L_GetInt(id, index);
    }
}

// The stream value slot is filled through this method as well, so these rules also decide what
// stream code sees of a value output: a Boolean output that is true becomes 1.0 in its lanes.
float CConnectorOut::GetFloat(int id)
{
    CInst* owner = GetOwner();
    if (!owner)
        return 0.0f;
    const short index = static_cast<short>(GetIndex());
    switch (GetType()) {
    case ctString: {
        const CString text = owner->R2L_GetString(id, index);
        return IsTrueText(text) ? 1.0f : LeadingFloat(text);
    }
    // Whole numbers beyond 16777216 may be rounded, as a float cannot hold them all: 16777217
    // becomes 16777216.
    case ctInt: return static_cast<float>(owner->R2L_GetInt(id, index));
    case ctTrigger: return 0.0f;
    case ctBoolean: return owner->R2L_GetBoolean(id, index) ? 1.0f : 0.0f;
    case ctFloatArray: return static_cast<float>(ElementCount(owner->R2L_GetFloatArray(id, index)));
    case ctIntArray: return static_cast<float>(ElementCount(owner->R2L_GetIntArray(id, index)));
    case ctStringArray: return static_cast<float>(ElementCount(owner->R2L_GetStringArray(id, index)));
    default: return owner->R2L_GetFloat(id, index);
    }
}

bool CConnectorOut::GetBoolean(int id)
{
    CInst* owner = GetOwner();
    if (!owner)
        return false;
    const short index = static_cast<short>(GetIndex());
    switch (GetType()) {
    // Only the listed texts are true. "1" is false here, although GetInt and GetFloat read it as
    // 1.
    case ctString: return IsTrueText(owner->R2L_GetString(id, index));
    // Any value but zero is true, including tiny and negative ones, and NaN too, since it compares
    // unequal to everything.
    case ctFloat: return owner->R2L_GetFloat(id, index) != 0.0f;
    case ctInt: return owner->R2L_GetInt(id, index) != 0;
    case ctTrigger: return false;
    case ctFloatArray: return ElementCount(owner->R2L_GetFloatArray(id, index)) > 0;
    case ctStringArray: return ElementCount(owner->R2L_GetStringArray(id, index)) > 0;
    default: return owner->R2L_GetBoolean(id, index);
    }
}

CString CConnectorOut::GetString(int id)
{
    CInst* owner = GetOwner();
    if (!owner)
        return CString();
    const short index = static_cast<short>(GetIndex());
    switch (GetType()) {
    case ctFloat: return FormatFloat(owner->R2L_GetFloat(id, index));
    case ctInt: return IntText(owner->R2L_GetInt(id, index));
    case ctTrigger: return CString();
    // IsTrueText reads "True" back as true, so a Boolean survives the way through a text.
    case ctBoolean: return owner->R2L_GetBoolean(id, index) ? "True" : "False";
    case ctFloatArray: return JoinLines(owner->R2L_GetFloatArray(id, index), FormatFloat);
    case ctIntArray: return JoinLines(owner->R2L_GetIntArray(id, index), IntText);
    case ctStringArray:
        return JoinLines(owner->R2L_GetStringArray(id, index), [](const CString& text) { return text; });
    default: return owner->R2L_GetString(id, index);
    }
}

// The three array pulls convert nothing: whatever this output's type, the owner's pointer is
// handed on as it is, and null stands for no owner.
IntArray* CConnectorOut::GetIntArray(int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_GetIntArray(id, static_cast<short>(GetIndex())) : nullptr;
}

FloatArray* CConnectorOut::GetFloatArray(int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_GetFloatArray(id, static_cast<short>(GetIndex())) : nullptr;
}

StringArray* CConnectorOut::GetStringArray(int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_GetStringArray(id, static_cast<short>(GetIndex())) : nullptr;
}

// ---- Link order ----------------------------------------------------------------------------

int CConnectorOut::AddLink(CLink* link, bool renumber, bool sort)
{
    return AppendLink(link, renumber, sort);
}

void CConnectorOut::SortLinks()
{
    SortLinksByOrder();
}

int CConnectorOut::RemoveLink(CLink* link)
{
    // The stream value slot is dropped; the next offset allocation makes it again.
    if (UnlistLink(link))
        DropStreamValueSlot();
    // The count is returned whether or not the link was in the list.
    return GetLinkCount();
}

int CConnectorOut::InsertLinkAt(CLink* link)
{
    return ListLinkAtOrder(link);
}

// This walk does not empty the list itself; ReattachLinks goes over the same list to put the input
// ends back.
void CConnectorOut::DetachLinks()
{
    ForEachLink(m_links, [](CLink* link) { link->DetachInput(); });
}

void CConnectorOut::ReattachLinks()
{
    ForEachLink(m_links, [](CLink* link) { link->ReattachInput(); });
}

void CConnectorOut::OnLinksChanged()
{
    CInst* owner = GetOwner();
    if (!owner)
        return;
    owner->OnOutputLinksChanged(static_cast<short>(GetIndex()));
    // The owner hears about the changed links before the stream type is updated.
    UpdateStreamType(owner->NewTriggerId());
}

int CConnectorOut::GetLinkedInputType(int value)
{
    for (std::size_t l = 0; l < m_links.size(); ++l) {
        CConnectorIn* target = m_links[l]->GetTarget();
        // A link without a target counts as having no type and is passed over.
        const int type = target ? target->GetLinkedInputType(value) : ctNone;
        // The first real type in list order wins, so reordering links can change the answer: none,
        // Template, Float, Int gives Float.
        if (type != ctNone && type != ctTemplate)
            return type;
    }
    return ctNone;
}
