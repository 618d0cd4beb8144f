/*
 * Turns item names into output connectors and carries calls between those outputs and the bus: an
 * output index becomes an item name on the way to the bus, and a name becomes its matching outputs
 * on the way back. Names are parsed before pins are synced, and pins synced before they are
 * labelled, because each step works on the result of the one before. For sound,
 * R2L_AllocateOffsets has to fix the base offset before R2L_Compile emits code against the slots.
 * Remembered ids keep several of these calls from repeating their work within one wave.
 */
#include "components/data/wireless/InstBusEnd.h"

#include "asm/DataBlockLayout.h"
#include "components/data/wireless/BusItems.h"
#include "engine/DrawnPinChange.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorStreamData.h"
#include "model/ConnectorType.h"
#include "model/ConnectorTypeId.h"
#include "model/ModelEngine.h"
#include "model/PolyInitInfo.h"
#include "model/RunTimeId.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/Archive.h"

#include <algorithm>

REGISTER_COMPONENT_CLASS(CInstBusEnd, CreateComponentOf<CInstBusEnd>);

namespace {

// The scratch slot and every stream output's slot: four double lanes.
constexpr int kSlotBytes = 32;

bool IsStreamType(int type)
{
    return IsConnectorTypeOfClass(type, ctcAnyStream);
}

} // namespace

CInstBusEnd::CInstBusEnd(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstBusBase(typeId, engine, parent, x, y)
{}

CInstBusEnd::~CInstBusEnd() = default;

// ---- Record ---------------------------------------------------------------------------------

void CInstBusEnd::LoadData(CArchive& ar, WORD version)
{
    const BYTE count = LoadCountAndWidth(ar, version);
    // Only the count is known here, as the names are not read until Initialise. The outputs
    // therefore start as Template and without item names.
    while (GetOutputCount() < count) {
        const int position = GetOutputCount();
        AddOutput(std::make_unique<CConnectorOut>(this, position, static_cast<short>(m_width), BusItemRow(position)))
            ->SetType(ctTemplate);
    }
    PlaceOutputs();
}

void CInstBusEnd::SaveData(CArchive& ar)
{
    SaveCountAndWidth(ar, GetOutputCount());
}

void CInstBusEnd::Initialise()
{
    // There is no TrimPins in this sequence: outputs from the record that exceed the names stay,
    // labelled as not applicable, until a later names or link change trims them.
    Parse();
    SyncPins();
    LabelPins();
    CInst::Initialise();
}

// ---- Item names and pins --------------------------------------------------------------------

void CInstBusEnd::Parse()
{
    CInstBusBase::Parse();
    // Sized together with the names because L2R_BusTriggerId uses one index for both lists; -1
    // marks a name that no wave has reached yet.
    m_lastTriggerIds.assign(m_names.size(), -1);
}

const CString* CInstBusEnd::NameOf(short index)
{
    EnsureParsed();
    // The pointer leads into m_names, so it holds only until the next Parse.
    return index >= 0 && static_cast<std::size_t>(index) < m_names.size() ? &m_names[static_cast<std::size_t>(index)]
                                                                          : nullptr;
}

void CInstBusEnd::SyncPins()
{
    // Each query gets an id of its own, so that it is not taken for a repeat of an earlier wave.
    CBusItemPins<CConnectorOut>(*this, m_outputs, m_reserve, 0, static_cast<short>(m_width))
        .Sync(m_names.size(), [this](CConnectorOut& output) { return output.GetLinkedInputType(NewTriggerId()); });
}

void CInstBusEnd::TrimPins()
{
    CBusItemPins<CConnectorOut>(*this, m_outputs, m_reserve, 0, static_cast<short>(m_width)).Trim(m_names.size());
}

void CInstBusEnd::TypeFromLinks(std::size_t item, bool label)
{
    CConnectorOut* output = GetOutput(static_cast<int>(item));
    if (!output)
        return;
    // An output beyond the names exists only until it can be trimmed. It has no item to type, so
    // the bus is not told about it.
    if (item >= m_names.size()) {
        output->SetType(ctTemplate);
        if (label)
            output->SetName(kNotApplicableLabel);
        return;
    }
    if (label)
        output->SetName(m_names[item]);
    const int linked = output->GetLinkedInputType(NewTriggerId());
    if (linked == ctNone) {
        // Has to be read before SetType overwrites the type. It tells an output that has just lost
        // its float stream link from one that was never typed, and only the former resets the bus
        // item to Stream.
        const bool wasFloatStream = IsConnectorTypeOfClass(output->GetType(), ctcFloatStream);
        output->SetType(ctTemplate);
        if (!output->HasLinks() && wasFloatStream && Bus())
            Bus()->BusSetInOutType(m_names[item], NewTriggerId(), ctStream);
        return;
    }
    output->SetType(linked);
    if (IsStreamType(linked) && Bus())
        Bus()->BusSetInOutType(m_names[item], NewTriggerId(), linked);
}

// SyncPins only adds outputs and TrimPins only removes them, so the count ends at the number of
// names unless a linked output is in the way. With 5 outputs, 3 names and a link on output 3,
// output 4 is parked, output 3 stops the trimming, and 4 outputs remain.
void CInstBusEnd::UpdatePins()
{
    Parse();
    SyncPins();
    TrimPins();
    LabelPins();
}

void CInstBusEnd::LabelPins()
{
    for (int i = 0; i < GetOutputCount(); ++i)
        TypeFromLinks(static_cast<std::size_t>(i), true);
}

void CInstBusEnd::OnOutputLinksChanged(short index)
{
    // During loading the links change before the set of pins is settled; syncing and labelling are
    // left to Initialise.
    if (IModelEngine* engine = GetEngine(); engine && engine->IsLoading())
        return;
    EnsureParsed();
    // Types the changed output first; the pass through LabelPins at the end covers all outputs
    // again, including those SyncPins has just brought back.
    if (index >= 0 && index < GetOutputCount())
        TypeFromLinks(static_cast<std::size_t>(index), false);
    SyncPins();
    TrimPins();
    LabelPins();
}

// ---- Symbol -----------------------------------------------------------------------------------

RectF CInstBusEnd::GetRect(float zoom)
{
    // The minimum of 3 rows keeps the body at least 7 units high, even with no outputs.
    return BusBodyRect(*this, zoom, m_width, 3);
}

void CInstBusEnd::Resize(float width, float height)
{
    CInstBusBase::Resize(width, height);
    CBusItemPins<CConnectorOut>(*this, m_outputs, m_reserve, 0, static_cast<short>(m_width))
        .MoveTo(static_cast<short>(m_width));
}

void CInstBusEnd::DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int /*value*/)
{
    EnsureParsed();
    DrawBusBody(*this, g, position, zoom, m_width, m_names, false, 0);
}

// ---- Stream data ------------------------------------------------------------------------------

void CInstBusEnd::R2L_AllocateOffsets(int id, int& offset, short index)
{
    // The name is tested first, so a call for an output without one does not use up the id and
    // block the allocation for a named output in the same wave.
    if (!NameOf(index) || !UpdateIfChanged(id, m_lastAllocationId))
        return;
    int streams = 0;
    for (int j = 0; j < GetOutputCount(); ++j)
        streams += IsStreamType(GetOutput(j)->GetType()) ? 1 : 0;
    m_baseOffset = offset;
    // One scratch slot plus one slot per stream output: with two stream outputs and an incoming
    // offset of 1000, the base is 1000 and the bus continues from 1096.
    offset += kSlotBytes + kSlotBytes * streams;
    if (Bus())
        Bus()->BusAllocateOffsets(CString(), id, offset);
}

// Finds the slot by counting the stream outputs before this one. If outputs 0 and 2 are streams
// and output 1 is not, output 2 lies at base + 32 + 32 x 1 = base + 64. The count uses the current
// types, so these must stay as they were when the offsets were allocated.
int CInstBusEnd::R2L_GetOffset(int /*id*/, short index)
{
    CConnectorOut* output = GetOutput(index);
    if (!output || !IsStreamType(output->GetType()))
        return DataBlock::ZeroArea;
    int before = 0;
    for (int j = 0; j < index; ++j)
        before += IsStreamType(GetOutput(j)->GetType()) ? 1 : 0;
    return m_baseOffset + kSlotBytes + kSlotBytes * before;
}

void CInstBusEnd::R2L_Compile(int id, int stage, BYTE* code, int& position, short index)
{
    const CString* name = NameOf(index);
    CConnectorOut* output = GetOutput(index);
    CConnectorIn* bus = Bus();
    if (!name || !output || !bus || !IsStreamType(output->GetType()) || stage < 0 || stage > 3)
        return;
    // The table grows on demand, and -1 in all four stages means that nothing has been compiled
    // yet for that output.
    if (m_compileIds.size() <= static_cast<std::size_t>(index))
        m_compileIds.resize(static_cast<std::size_t>(index) + 1, {-1, -1, -1, -1});
    if (!UpdateIfChanged(id, m_compileIds[static_cast<std::size_t>(index)][static_cast<std::size_t>(stage)]))
        return;
    // The code that produces the item has to come before the copy that reads it, so the bus emits
    // first and the copy is appended at the advanced position.
    bus->BusCompile(*name, id, stage, code, position);
    // An item the bus does not carry reads the block's zero area: silence.
    const int item = bus->BusGetOffset(*name, id);
    // The output's precision is passed for both the source and the result, so the copy itself does
    // not convert between precisions.
    const int kind = StreamPrecision(output->GetType());
    AppendCombineCode({{item != 0 ? item : DataBlock::ZeroArea, kind}}, kind, m_baseOffset, R2L_GetOffset(id, index),
                      stage, code, position);
}

void CInstBusEnd::R2L_InitData(int id, CMonoSoundProcess* process, short index)
{
    // The process is recorded even when the output has no name or the bus is missing.
    SetSoundProcess(process);
    const CString* name = NameOf(index);
    if (name && Bus())
        Bus()->BusInitData(*name, id, process);
}

void CInstBusEnd::R2L_InitSound(int id, CPolyInitInfo* info, short index)
{
    const CString* name = NameOf(index);
    // Only the first pass hands over the item's name; on later passes, or without info, the bus
    // gets an empty name.
    if (name && Bus())
        Bus()->BusInitSound(info && info->firstPass ? *name : CString(), id, info);
}

// ---- Value pulls ------------------------------------------------------------------------------

bool CInstBusEnd::R2L_GetBoolean(int id, short index)
{
    const CString* name = NameOf(index);
    // The bus is asked for an integer and anything but 0 counts as true, so an item value of 2
    // reads as true.
    return name && Bus() && Bus()->BusGetInt(*name, id) != 0;
}

int CInstBusEnd::R2L_GetInt(int id, short index)
{
    const CString* name = NameOf(index);
    return name && Bus() ? Bus()->BusGetInt(*name, id) : 0;
}

float CInstBusEnd::R2L_GetFloat(int id, short index)
{
    const CString* name = NameOf(index);
    return name && Bus() ? Bus()->BusGetFloat(*name, id) : 0.0f;
}

CString CInstBusEnd::R2L_GetString(int id, short index)
{
    const CString* name = NameOf(index);
    return name && Bus() ? Bus()->BusGetString(*name, id) : CString();
}

// Like the other pulls that return a pointer, this gives null for an output without a name or when
// there is no bus input, so callers have to expect it.
RectF* CInstBusEnd::R2L_GetArea(int id, short index)
{
    const CString* name = NameOf(index);
    return name && Bus() ? Bus()->BusGetArea(*name, id) : nullptr;
}

Gdiplus::Color* CInstBusEnd::R2L_GetColor(int id, short index)
{
    const CString* name = NameOf(index);
    return name && Bus() ? Bus()->BusGetColor(*name, id) : nullptr;
}

Gdiplus::Pen* CInstBusEnd::R2L_GetPen(int id, float scale, short index)
{
    const CString* name = NameOf(index);
    return name && Bus() ? Bus()->BusGetPen(*name, id, scale) : nullptr;
}

IntArray* CInstBusEnd::R2L_GetIntArray(int id, short index)
{
    const CString* name = NameOf(index);
    return name && Bus() ? Bus()->BusGetIntArray(*name, id) : nullptr;
}

FloatArray* CInstBusEnd::R2L_GetFloatArray(int id, short index)
{
    const CString* name = NameOf(index);
    return name && Bus() ? Bus()->BusGetFloatArray(*name, id) : nullptr;
}

StringArray* CInstBusEnd::R2L_GetStringArray(int id, short index)
{
    const CString* name = NameOf(index);
    return name && Bus() ? Bus()->BusGetStringArray(*name, id) : nullptr;
}

Gdiplus::ColorMatrix* CInstBusEnd::R2L_GetColorMatrix(int id, short index)
{
    const CString* name = NameOf(index);
    return name && Bus() ? Bus()->BusGetColorMatrix(*name, id) : nullptr;
}

void CInstBusEnd::R2L_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short index)
{
    const CString* name = NameOf(index);
    if (name && Bus())
        Bus()->BusGetPolyStreamEndPoints(*name, id, set);
}

void CInstBusEnd::R2L_SetInOutType(int id, int type, short index)
{
    // One id is remembered for the whole component, not per output, so a second request in the
    // same wave is dropped even if it comes through another output.
    if (!UpdateIfChanged(id, m_lastTypeRequestId))
        return;
    if (CConnectorOut* output = GetOutput(index))
        output->SetType(type);
    // An empty list although input 0 is linked is read once more, so that the name lookup below
    // has something to find.
    if (m_names.empty() && GetInput(0) && GetInput(0)->HasLinks()) {
        Parse();
        SyncPins();
        LabelPins();
    }
    const CString* name = NameOf(index);
    if (name && Bus())
        Bus()->BusSetInOutType(*name, id, type);
}

// ---- Pushes and questions ---------------------------------------------------------------------

void CInstBusEnd::L2R_TriggerId(int id, short index)
{
    if (index == 0) {
        // The names may come on any thread while the outputs are drawn and
        // walked by the audio side.
        ChangeDrawnPins(
            *this, [this] { UpdatePins(); },
            [this, id] {
                // Walks the names, not the outputs, so a linked output beyond the names is not
                // triggered.
                for (std::size_t item = 0; item < m_names.size(); ++item)
                    if (CConnectorOut* output = GetOutput(static_cast<int>(item)))
                        output->Trigger(id);
                // One rebuild covers every stream output.
                bool streams = false;
                // A Template output counts like a stream. The rebuild is skipped only if no output
                // is of either kind.
                for (int j = 0; j < GetOutputCount(); ++j) {
                    const int type = GetOutput(j)->GetType();
                    streams |= IsStreamType(type) || type == ctTemplate;
                }
                if (streams)
                    RebuildSoundAfterBusChange(*this);
            });
    } else if (index == 1) {
        // A trigger of the whole bus goes to each named output without consulting or updating the
        // ids kept per name.
        EnsureParsed();
        for (std::size_t item = 0; item < m_names.size(); ++item)
            if (CConnectorOut* output = GetOutput(static_cast<int>(item)))
                output->Trigger(id);
    }
}

void CInstBusEnd::L2R_BusTriggerId(const CString& name, int id, short /*index*/)
{
    EnsureParsed();
    for (std::size_t item = 0; item < m_names.size(); ++item)
        if (m_names[item] == name && m_lastTriggerIds[item] != id) {
            // Stored before the trigger goes out, so that a wave coming back here with the same id
            // ends. Repeated names each fire: with "a,b,a", a trigger of "a" leaves on outputs 0
            // and 2.
            m_lastTriggerIds[item] = id;
            if (CConnectorOut* output = GetOutput(static_cast<int>(item)))
                output->Trigger(id);
        }
}

void CInstBusEnd::L2R_BusReLink(const CString& /*name*/, int id, short /*index*/)
{
    // The name plays no part here: all float stream outputs are relinked, whichever item changed.
    for (int j = 0; j < GetOutputCount(); ++j)
        if (IsConnectorTypeOfClass(GetOutput(j)->GetType(), ctcFloatStream))
            GetOutput(j)->ReLink(id);
}

void CInstBusEnd::L2R_BusOffsetChange(const CString& name, int id, CInst* component, short /*index*/)
{
    EnsureParsed();
    for (std::size_t item = 0; item < m_names.size(); ++item)
        if (m_names[item] == name)
            if (CConnectorOut* output = GetOutput(static_cast<int>(item)))
                output->OffsetChange(id, component);
}

// When a name occurs more than once, the first output with that name answers alone, even if it is
// unlinked and a later one is not. An unknown name gives ctNone.
int CInstBusEnd::L2R_BusGetInputType(const CString& name, int id, short /*index*/)
{
    EnsureParsed();
    for (std::size_t item = 0; item < m_names.size(); ++item)
        if (m_names[item] == name)
            if (CConnectorOut* output = GetOutput(static_cast<int>(item)))
                return output->GetLinkedInputType(id);
    return ctNone;
}

bool CInstBusEnd::L2R_StreamIsActive(int id, short /*index*/)
{
    if (id == m_lastActiveId)
        return m_active;
    // The id and a result of false are stored before the outputs are asked, so a question that
    // loops back with the same id gets an answer at once and does not recurse. The loop below ends
    // at the first active output.
    m_lastActiveId = id;
    m_active = false;
    for (int j = 0; j < GetOutputCount() && !m_active; ++j) {
        CConnectorOut* output = GetOutput(j);
        const int type = output->GetType();
        if (IsConnectorTypeOfClass(type, ctcFloatStream) || type == ctTemplate)
            m_active = output->StreamIsActive(id);
    }
    return m_active;
}

void CInstBusEnd::L2R_BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set,
                                                short /*index*/)
{
    EnsureParsed();
    for (std::size_t item = 0; item < m_names.size(); ++item)
        if (name.IsEmpty() || m_names[item] == name)
            if (CConnectorOut* output = GetOutput(static_cast<int>(item)))
                output->GetPolyStreamEndPoints(id, set);
}
