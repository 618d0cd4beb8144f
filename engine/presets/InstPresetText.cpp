/*
 * Three components that each act on one trigger input and leave their result in m_text, which
 * output 1 hands out until the next run. Two of them write and read the preset table through the
 * base class, the third lists parameter names. m_text is set before the outputs fire, since a
 * receiver may ask for the text during the trigger.
 */
#include "engine/presets/InstPresetText.h"

#include "engine/presets/InstPresetBase.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"

namespace {

constexpr short kTextOutput = 1;

bool ReadBoolean(CInst& component, int index, int id)
{
    CConnectorIn* input = component.GetInput(index);
    return input && input->GetBoolean(id);
}

CString JoinLines(const CStringVector& lines)
{
    CString text;
    JoinStrings(lines, text, "\r\n", false);
    return text;
}

} // namespace

CString CInstPresetTextOutput::R2L_GetString(int /*id*/, short index)
{
    return index == kTextOutput ? m_text : CString();
}

// ---- To text ----------------------------------------------------------------------------

CString CInstPresetToPlainText::GetName()
{
    return "Preset To Text";
}

CString CInstPresetToPlainText::GetDescription()
{
    return "Writes the preset components' programs as a preset table";
}

void CInstPresetToPlainText::L2R_TriggerId(int id, short index)
{
    enum { inNames, inSingle, inWrite };
    enum { outText = 1, outWritten };
    if (index != inWrite)
        return;
    CStringVector names = ReadNamesInput(inNames, id);
    const bool single = ReadBoolean(*this, inSingle, id);
    // WritePresetTable appends, so the text of the last run has to go first.
    m_text.Empty();
    WritePresetTable(m_text, names, single);
    TriggerOutput(outText, NewTriggerId());
    TriggerOutput(outWritten, NewTriggerId());
}

// ---- From text ----------------------------------------------------------------------------

CString CInstPresetFromPlainText::GetName()
{
    return "Preset From Text";
}

CString CInstPresetFromPlainText::GetDescription()
{
    return "Reads the preset components' programs from a preset table";
}

void CInstPresetFromPlainText::L2R_TriggerId(int id, short index)
{
    enum { inText, inOptions, inSingle, inRead };
    enum { outNames = 1, outRead, outFailed };
    if (index != inRead)
        return;
    // The text and the single flag are fetched here, before RunPresetRead takes EngineMutex for
    // the first callback.
    CConnectorIn* textInput = GetInput(inText);
    const CString text = textInput ? textInput->GetString(id) : CString();
    const bool single = ReadBoolean(*this, inSingle, id);
    // Shared by both callbacks: the first sets it, the second picks the output by it. Without an
    // engine only the first runs, so m_text changes and no output fires.
    bool read = false;
    RunPresetRead(
        inOptions, id,
        [&] {
            m_text.Empty();
            CStringVector names;
            read = ReadPresetTable(text, names, single);
            if (read)
                m_text = JoinLines(names);
            // The selected program stays the same. Returning it makes the components reload their
            // live values from the programs just read, or from the restored ones after a refused
            // table.
            const PresetComponents components = CollectPresetComponents();
            return components.empty() ? 0 : components.front()->GetCurrentProgram();
        },
        [&] {
            // Fires after a refused table too, with an empty text.
            TriggerOutput(outNames, NewTriggerId());
            TriggerOutput(read ? outRead : outFailed, NewTriggerId());
        });
}

// ---- Show order ----------------------------------------------------------------------------

CString CInstPresetShowOrder::GetName()
{
    return "Preset Show Order";
}

CString CInstPresetShowOrder::GetDescription()
{
    return "Lists the preset components' names in storage or host order";
}

void CInstPresetShowOrder::L2R_TriggerId(int id, short index)
{
    enum { inHostOrder, inList };
    enum { outNames = 1 };
    if (index != inList)
        return;
    // Host order lists the other components as well, after the host parameters.
    const PresetComponents components = ReadBoolean(*this, inHostOrder, id) ? CollectForHost() : CollectByOrder();
    CStringVector names;
    for (CInstPresetBase* component : components)
        names.push_back(component->GetParameterName());
    m_text = JoinLines(names);
    TriggerOutput(outNames, id);
}

REGISTER_COMPONENT_CLASS(CInstPresetToPlainText, CreateComponentOf<CInstPresetToPlainText>);
REGISTER_COMPONENT_CLASS(CInstPresetFromPlainText, CreateComponentOf<CInstPresetFromPlainText>);
REGISTER_COMPONENT_CLASS(CInstPresetShowOrder, CreateComponentOf<CInstPresetShowOrder>);
