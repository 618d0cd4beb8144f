/*
 * Runs a text through the grammar linked to output 0 and reports whether all of it matched.
 * FetchRule asks output 0 for its rule and keeps a weak reference to it with the wiring generation
 * of that moment. A trigger pulls the text, fetches again if the generation has moved on, parses,
 * stores the outcome and fires; output 1 answers pulls from the stored result.
 */
#include "components/data/parser/InstCustomParser.h"

#include "components/data/parser/Rule.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "platform/DebugOutput.h"

namespace {

void Fire(CInst& component, int output, int id)
{
    if (CConnectorOut* connector = component.GetOutput(output))
        connector->Trigger(id);
}

} // namespace

CInstCustomParser::CInstCustomParser(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

void CInstCustomParser::Initialise()
{
    FetchRule();
}

void CInstCustomParser::Refresh()
{
    FetchRule();
}

void CInstCustomParser::FetchRule()
{
    if (!GetEngine())
        return;
    // Read before the fetch, so that a wiring change during it makes the next trigger fetch again.
    // The new id below makes the rules rebuild, as they answer a repeated id unchanged.
    m_fetchedGeneration = CRule::GetWiringGeneration();
    CConnectorOut* output = GetOutput(0);
    CRule* rule = output ? output->GetRule(NewTriggerId()) : nullptr;
    m_rule = rule ? rule->weak_from_this() : std::weak_ptr<CRule>();
}

bool CInstCustomParser::IsInputActive(int /*index*/)
{
    return false;
}

bool CInstCustomParser::R2L_GetBoolean(int /*id*/, short index)
{
    return index == 1 && m_result.load();
}

void CInstCustomParser::OnOutputLinksChanged(short index)
{
    CInst::OnOutputLinksChanged(index);
    if (index == 0)
        CRule::OnWiringChanged();
}

void CInstCustomParser::L2R_TriggerId(int id, short /*index*/)
{
    if (rules::ParseContext::IsRunningFor(this))
        return;
    CConnectorIn* input = GetInput(0);
    const CString text = input ? input->GetString(id) : CString();
    // References into a changed wiring are not used: the rule is fetched again.
    if (GetEngine() && m_fetchedGeneration != CRule::GetWiringGeneration())
        FetchRule();
    // Holds the rule through the parse, even if its component is deleted meanwhile.
    const std::shared_ptr<CRule> rule = m_rule.lock();
    if (!rule) {
        m_result = false;
        Fire(*this, 1, id);
        return;
    }
    Fire(*this, 2, id);
    const rules::ParseOutcome outcome =
        rules::ParseText(this, rule, text.GetString(), text.GetString() + text.GetLength());
    // Stored before outputs 1 and 3 fire, so that a pull made by a receiver gets this parse's
    // result.
    m_result = outcome.matched;
    m_lastError = outcome.error;
    if (!outcome.error.empty())
        OutputDebugStringA(("Custom Parser: " + outcome.error + ", the text does not match\n").c_str());
    Fire(*this, 1, id);
    Fire(*this, 3, id);
}

REGISTER_COMPONENT_CLASS(CInstCustomParser, CreateComponentOf<CInstCustomParser>);
