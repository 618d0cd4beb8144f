/*
 * Parses the list text of input 0 into m_names and keeps the item inputs lined up with it, so that
 * name n belongs to input n + 1. Pulls look a name up in m_names and go on to the matching input;
 * pushes turn an input index back into a name and leave through output 0. When the names change
 * the order is parse, sync, trim, label, since each later step works on the names and pins the
 * earlier ones left. Sound initialisation also keeps marks from one call to the next.
 */
#include "components/data/wireless/InstBusGroup.h"

#include "components/data/wireless/BusItems.h"
#include "engine/DrawnPinChange.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/ModelEngine.h"
#include "model/PolyInitInfo.h"
#include "model/RunTimeId.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/Archive.h"

#include <algorithm>

REGISTER_COMPONENT_CLASS(CInstBusGroup, CreateComponentOf<CInstBusGroup>);

namespace {

constexpr short kItemColumn = 0;

// Turns a source type of ctNone into ctTemplate, so an item input that has no source is given the
// template type rather than no type at all.
int SourceTypeOrTemplate(CConnectorIn& input)
{
    const int type = input.GetSourceType();
    return type != ctNone ? type : static_cast<int>(ctTemplate);
}

} // namespace

CInstBusGroup::CInstBusGroup(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstBusBase(typeId, engine, parent, x, y)
{}

CInstBusGroup::~CInstBusGroup() = default;

// ---- Record ---------------------------------------------------------------------------------

void CInstBusGroup::LoadData(CArchive& ar, WORD version)
{
    const BYTE count = LoadCountAndWidth(ar, version);
    // The 1 stands for the list input, which the stored count leaves out. With only input 0
    // present, a count of 3 adds positions 1 to 3 and the loop ends at 4 inputs. They start as
    // templates because names and types are settled later, in Initialise.
    while (GetInputCount() < 1 + count) {
        const int position = GetInputCount();
        AddInput(std::make_unique<CConnectorIn>(this, position, kItemColumn, BusItemRow(position)))
            ->SetType(ctTemplate);
    }
    PlaceOutputs();
}

void CInstBusGroup::SaveData(CArchive& ar)
{
    // Takes off the list input again, so that LoadData can add its 1 and arrive at the same number
    // of inputs.
    SaveCountAndWidth(ar, GetInputCount() - 1);
}

void CInstBusGroup::Initialise()
{
    // The names must be parsed before the pins can follow them, and the base class initialises
    // last, with the pins already in place. TrimPins is not part of this sequence; an input left
    // beyond the last name is marked as not applicable by LabelPins.
    Parse();
    SyncPins();
    LabelPins();
    CInst::Initialise();
}

// ---- Item names and pins --------------------------------------------------------------------

void CInstBusGroup::SyncPins()
{
    // The 1 is the index of the first item input, which keeps input 0 out of the matching. The
    // callback reports what is linked to an input by its source type.
    CBusItemPins<CConnectorIn>(*this, m_inputs, m_reserve, 1, kItemColumn)
        .Sync(m_names.size(), [](CConnectorIn& input) { return input.GetSourceType(); });
}

void CInstBusGroup::TrimPins()
{
    CBusItemPins<CConnectorIn>(*this, m_inputs, m_reserve, 1, kItemColumn).Trim(m_names.size());
}

void CInstBusGroup::UpdatePins()
{
    Parse();
    SyncPins();
    TrimPins();
    LabelPins();
}

// Gives each item input the name at its own index less one: input 1 shows m_names[0], input 3
// shows m_names[2]. It changes names and types but no pin count, so it has to run after the steps
// that add or remove pins.
void CInstBusGroup::LabelPins()
{
    for (int i = 1; i < GetInputCount(); ++i) {
        CConnectorIn* input = GetInput(i);
        const auto item = static_cast<std::size_t>(i - 1);
        if (item < m_names.size()) {
            input->SetName(m_names[item]);
            // The type is taken from the source only while the input has no previous type;
            // otherwise the type it has now is left as it is.
            if (input->GetPreviousType() == ctNone)
                input->SetType(SourceTypeOrTemplate(*input));
        } else {
            // With 2 names and 4 inputs, input 3 is the first to land here: it has no name to
            // carry, so any type it held is dropped too.
            input->SetType(ctTemplate);
            input->SetName(kNotApplicableLabel);
        }
    }
}

void CInstBusGroup::OnInputLinksChanged(short index)
{
    CConnectorIn* input = GetInput(index);
    if (index == 0 || !input)
        return;
    // Done before the loading check, so the type follows the link even when the rest of the work
    // is put off.
    input->SetType(SourceTypeOrTemplate(*input));
    // While a schematic loads, links arrive before the names can be read.
    if (IModelEngine* engine = GetEngine(); engine && engine->IsLoading())
        return;
    // The link change itself does not alter the list text, so EnsureParsed is enough here where
    // UpdatePins calls Parse outright.
    EnsureParsed();
    SyncPins();
    TrimPins();
    LabelPins();
}

void CInstBusGroup::OnOutputLinksChanged(short index)
{
    CInst::OnOutputLinksChanged(index);
    EnsureParsed();
    LabelPins();
}

CConnectorIn* CInstBusGroup::GetInputConnector(int index)
{
    if (index >= 0 && index < GetInputCount())
        return GetInput(index);
    // Indexes run on from the live inputs into the reserve: with 4 live and 2 parked inputs, 4 and
    // 5 give the parked ones and 6 gives null. A negative index becomes a huge value in the cast,
    // but the test against GetInputCount rejects it before the reserve is read.
    const auto parked = static_cast<std::size_t>(index - GetInputCount());
    return index >= GetInputCount() && parked < m_reserve.size() ? m_reserve[parked].get() : nullptr;
}

// Duplicate names all match, so an operation sent to one name can reach several inputs. Without
// emptyMeansAll an empty name is compared like any other and matches just the items whose name is
// empty.
std::vector<CConnectorIn*> CInstBusGroup::ItemsNamed(const CString& name, bool emptyMeansAll)
{
    EnsureParsed();
    std::vector<CConnectorIn*> items;
    for (std::size_t item = 0; item < m_names.size(); ++item)
        if ((emptyMeansAll && name.IsEmpty()) || m_names[item] == name)
            if (CConnectorIn* input = GetInput(static_cast<int>(item) + 1))
                items.push_back(input);
    return items;
}

// With duplicate names the earliest in the list answers, so the order of the list text decides
// which input a value pull reads.
CConnectorIn* CInstBusGroup::FirstItemNamed(const CString& name)
{
    EnsureParsed();
    for (std::size_t item = 0; item < m_names.size(); ++item)
        if (m_names[item] == name)
            return GetInput(static_cast<int>(item) + 1);
    return nullptr;
}

// ---- Symbol -----------------------------------------------------------------------------------

RectF CInstBusGroup::GetRect(float zoom)
{
    return BusBodyRect(*this, zoom, m_width, 2);
}

void CInstBusGroup::DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int /*value*/)
{
    // The body is drawn from m_names, so the names have to be read before the first drawing.
    EnsureParsed();
    DrawBusBody(*this, g, position, zoom, m_width, m_names, true, 1);
}

// ---- Bus operations ---------------------------------------------------------------------------

void CInstBusGroup::R2L_BusAllocateOffsets(const CString& name, int id, int& offset, short /*index*/)
{
    // The same offset variable is handed by reference from input to input, so each one continues
    // where the one before it stopped.
    for (CConnectorIn* input : ItemsNamed(name, true))
        input->AllocateOffsets(id, offset);
}

void CInstBusGroup::R2L_BusCompile(const CString& name, int id, int stage, BYTE* code, int& position, short /*index*/)
{
    // The code position is shared by reference in the same way. Unlike the allocation above, an
    // empty name does not stand for the whole bus here.
    for (CConnectorIn* input : ItemsNamed(name, false))
        input->Compile(id, stage, code, position);
}

void CInstBusGroup::R2L_BusInitData(const CString& name, int id, CMonoSoundProcess* process, short /*index*/)
{
    for (CConnectorIn* input : ItemsNamed(name, false))
        input->InitData(id, process);
}

void CInstBusGroup::R2L_BusInitSound(const CString& name, int id, CPolyInitInfo* info, short /*index*/)
{
    // The first pass under a new id starts a fresh set of marks, one per input and all false.
    // Later calls with the same id keep adding to that set.
    if (info && info->firstPass && id != m_lastItemPassId) {
        m_lastItemPassId = id;
        m_initMarks.assign(static_cast<std::size_t>(GetInputCount()), false);
    }
    if (!name.IsEmpty()) {
        for (CConnectorIn* input : ItemsNamed(name, false)) {
            input->InitSound(id, info);
            // Marks go by pin index, not item index, so slot 0 belongs to the list input. The size
            // check covers calls that come when no marks have been set up.
            const auto pin = static_cast<std::size_t>(input->GetIndex());
            if (pin < m_initMarks.size())
                m_initMarks[pin] = true;
        }
        return;
    }
    // The whole bus: the items an item-wise pass reached keep the poly
    // flag, the others initialise as mono.
    if (info && m_lastItemPassId != info->firstPassId)
        m_initMarks.clear();
    for (CConnectorIn* input : ItemsNamed(name, true)) {
        const auto pin = static_cast<std::size_t>(input->GetIndex());
        const bool marked = pin < m_initMarks.size() && m_initMarks[pin];
        // Suppose items 1 to 3 exist and a named call reached item 2: items 1 and 3 get poly set
        // to false for their own call, item 2 sees the caller's value. The flag is put back after
        // each call because info is shared with the next item and with the caller.
        if (info && !marked) {
            const bool poly = info->poly;
            info->poly = false;
            input->InitSound(id, info);
            info->poly = poly;
        } else {
            input->InitSound(id, info);
        }
    }
    // The marks are used up by one whole-bus call and must not carry over into the next.
    m_initMarks.clear();
}

int CInstBusGroup::R2L_BusGetOffset(const CString& name, int id, short /*index*/)
{
    // Works on the names as last parsed and takes the first match whose input exists; 0 is the
    // answer when there is none.
    for (std::size_t item = 0; item < m_names.size(); ++item)
        if (m_names[item] == name)
            if (CConnectorIn* input = GetInput(static_cast<int>(item) + 1))
                return input->GetOffset(id);
    return 0;
}

// Value pulls ask the first item of the name with an id of their own.
float CInstBusGroup::R2L_BusGetFloat(const CString& name, int /*id*/, short /*index*/)
{
    CConnectorIn* input = FirstItemNamed(name);
    // A name that is not in the list gives zero here, and an empty string or a null pointer in the
    // pulls below, so callers must be ready for null.
    return input ? input->GetFloat(NewTriggerId()) : 0.0f;
}

int CInstBusGroup::R2L_BusGetInt(const CString& name, int /*id*/, short /*index*/)
{
    CConnectorIn* input = FirstItemNamed(name);
    return input ? input->GetInt(NewTriggerId()) : 0;
}

CString CInstBusGroup::R2L_BusGetString(const CString& name, int /*id*/, short /*index*/)
{
    CConnectorIn* input = FirstItemNamed(name);
    return input ? input->GetString(NewTriggerId()) : CString();
}

RectF* CInstBusGroup::R2L_BusGetArea(const CString& name, int /*id*/, short /*index*/)
{
    CConnectorIn* input = FirstItemNamed(name);
    return input ? input->GetArea(NewTriggerId()) : nullptr;
}

Gdiplus::Color* CInstBusGroup::R2L_BusGetColor(const CString& name, int /*id*/, short /*index*/)
{
    CConnectorIn* input = FirstItemNamed(name);
    return input ? input->GetColor(NewTriggerId()) : nullptr;
}

Gdiplus::Pen* CInstBusGroup::R2L_BusGetPen(const CString& name, int /*id*/, float scale, short /*index*/)
{
    CConnectorIn* input = FirstItemNamed(name);
    return input ? input->GetPen(NewTriggerId(), scale) : nullptr;
}

IntArray* CInstBusGroup::R2L_BusGetIntArray(const CString& name, int /*id*/, short /*index*/)
{
    CConnectorIn* input = FirstItemNamed(name);
    return input ? input->GetIntArray(NewTriggerId()) : nullptr;
}

FloatArray* CInstBusGroup::R2L_BusGetFloatArray(const CString& name, int /*id*/, short /*index*/)
{
    CConnectorIn* input = FirstItemNamed(name);
    return input ? input->GetFloatArray(NewTriggerId()) : nullptr;
}

StringArray* CInstBusGroup::R2L_BusGetStringArray(const CString& name, int /*id*/, short /*index*/)
{
    CConnectorIn* input = FirstItemNamed(name);
    return input ? input->GetStringArray(NewTriggerId()) : nullptr;
}

Gdiplus::ColorMatrix* CInstBusGroup::R2L_BusGetColorMatrix(const CString& name, int /*id*/, short /*index*/)
{
    CConnectorIn* input = FirstItemNamed(name);
    return input ? input->GetColorMatrix(NewTriggerId()) : nullptr;
}

void CInstBusGroup::R2L_BusSetInOutType(const CString& name, int id, int type, short /*index*/)
{
    // The type goes to every input of the name, whereas a value pull reads just the first.
    for (CConnectorIn* input : ItemsNamed(name, false))
        input->SetInOutType(id, type);
}

void CInstBusGroup::R2L_BusGetNames(int /*id*/, StringArray& names, short /*index*/)
{
    EnsureParsed();
    // Appends, so names already collected by the caller stay in front, and duplicates are passed
    // on as they are.
    names.insert(names.end(), m_names.begin(), m_names.end());
}

void CInstBusGroup::R2L_BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set,
                                                  short /*index*/)
{
    for (CConnectorIn* input : ItemsNamed(name, true))
        input->GetPolyStreamEndPoints(id, set);
}

// ---- Pushes -----------------------------------------------------------------------------------

void CInstBusGroup::L2R_TriggerId(int id, short index)
{
    if (index == 0) {
        // The names may come on any thread while the inputs are drawn and
        // walked by the audio side.
        ChangeDrawnPins(
            *this, [this] { UpdatePins(); }, [this] { RebuildSoundAfterBusChange(*this); });
        // A change of the list is not sent on as a bus trigger, since input 0 has no item name of
        // its own.
        return;
    }
    CConnectorIn* input = GetInput(index);
    CConnectorOut* output = GetOutput(0);
    if (input && output)
        output->BusTriggerId(input->GetName(), id);
}

void CInstBusGroup::L2R_ReLink(int id, short index)
{
    // The last relink id is remembered for the whole group, not per input, so a relink that
    // returns with the same id ends here.
    if (!UpdateIfChanged(id, m_lastReLinkId))
        return;
    EnsureParsed();
    CConnectorOut* output = GetOutput(0);
    // Index 1 maps to m_names[0]. Input 0 and inputs beyond the last name have no item to report
    // and send nothing.
    if (output && index >= 1 && static_cast<std::size_t>(index) <= m_names.size())
        output->BusReLink(m_names[static_cast<std::size_t>(index - 1)], id);
}

void CInstBusGroup::L2R_OffsetChange(int id, CInst* component, short index)
{
    EnsureParsed();
    CConnectorOut* output = GetOutput(0);
    if (output && index >= 1 && static_cast<std::size_t>(index) <= m_names.size())
        output->BusOffsetChange(m_names[static_cast<std::size_t>(index - 1)], id, component);
}

bool CInstBusGroup::L2R_StreamIsActive(int id, short /*index*/)
{
    // The index is ignored: the output is asked as a whole, so every item input gets the same
    // answer.
    CConnectorOut* output = GetOutput(0);
    return output && output->StreamIsActive(id);
}

void CInstBusGroup::L2R_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short index)
{
    EnsureParsed();
    CConnectorOut* output = GetOutput(0);
    if (output && index >= 1 && static_cast<std::size_t>(index) <= m_names.size())
        output->BusGetPolyStreamEndPoints(m_names[static_cast<std::size_t>(index - 1)], id, set);
}
