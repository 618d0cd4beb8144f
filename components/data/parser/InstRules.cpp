/*
 * Builds a grammar from linked components, one piece each, and hands out what some pieces matched.
 * A request for a rule runs down the Rule outputs: L2R_GetRule calls Rebuild, which fetches the
 * rules behind its outputs with the same id and stores the combined parser in m_rule. Combined
 * parsers refer to their neighbours weakly, so links may form a cycle. During a parse, Int, Real
 * and Action receive OnMatched, store the value and fire a trigger.
 */
#include "components/data/parser/InstRules.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"

#include <charconv>
#include <string>

namespace {

using namespace rules;

// The matched text without white space at either end.
std::string Trimmed(const char* first, const char* last)
{
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (first != last && blank(*first))
        ++first;
    while (last != first && blank(last[-1]))
        --last;
    return std::string(first, last);
}

// The number the trimmed text spells, a leading '+' allowed; 0 for none.
template <class T>
T MatchedNumber(const char* first, const char* last)
{
    // from_chars accepts neither leading white space nor a '+', so both are removed first: " +42"
    // gives 42. A number too large for T gives 0.
    const std::string text = Trimmed(first, last);
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    T value{};
    if (std::from_chars(begin, end, value).ec != std::errc())
        value = T{};
    return value;
}

void Fire(CInst& component, int output)
{
    if (CConnectorOut* connector = component.GetOutput(output))
        connector->Trigger(component.NewTriggerId());
}

} // namespace

// ---- The common part ---------------------------------------------------------------

CInstRuleBase::CInstRuleBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y), m_rule(std::make_shared<CRule>())
{
    m_rule->SetOwner(this);
}

CInstRuleBase::~CInstRuleBase()
{
    // A running parse may still hold the rule; without an owner its match action does nothing. The
    // new generation then makes parsers fetch again.
    m_rule->SetOwner(nullptr);
    CRule::OnWiringChanged();
}

CRule* CInstRuleBase::L2R_GetRule(int id, short /*index*/)
{
    if (id != m_lastRebuildId) {
        // Noted before Rebuild: in a cycle of links the request comes back here with the same id
        // and must get the rule instead of recursing without end.
        m_lastRebuildId = id;
        Rebuild(id);
    }
    return m_rule.get();
}

void CInstRuleBase::OnOutputLinksChanged(short index)
{
    CInst::OnOutputLinksChanged(index);
    CConnectorOut* output = GetOutput(index);
    if (output && output->GetType() == ctRule)
        CRule::OnWiringChanged();
}

std::shared_ptr<CRule> CInstRuleBase::RuleOf(int j, int id)
{
    CConnectorOut* output = GetOutput(j);
    CRule* rule = output && output->HasLinks() ? output->GetRule(id) : nullptr;
    return rule ? rule->shared_from_this() : nullptr;
}

template <class ParserT>
void CInstRuleBase::SetFollowedByNext(const ParserT& primitive, int id)
{
    // next is referred to, not copied, so its later rebuilds take effect here too.
    if (const std::shared_ptr<CRule> next = RuleOf(0, id))
        m_rule->Set(StoredRule(primitive >> RuleRef(next)));
    else
        m_rule->Set(StoredRule(primitive));
}

std::string CInstRuleBase::PullText(int id)
{
    CConnectorIn* input = GetInput(1);
    const CString text = input ? input->GetString(id) : CString();
    return std::string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// ---- The plain rules -------------------------------------------------------------------

void CInstPlainRule::Rebuild(int id)
{
    // A Range text under two characters or a missing operand sets nothing, and the rule keeps what
    // it held before.
    switch (m_row.kind) {
    case PlainRule::Alnum: SetFollowedByNext(sp::alnum_p, id); break;
    case PlainRule::Alpha: SetFollowedByNext(sp::alpha_p, id); break;
    case PlainRule::String: SetFollowedByNext(OwnedLiteral(PullText(id)), id); break;
    case PlainRule::Range: {
        const std::string text = PullText(id);
        if (text.size() < 2)
            return;
        // "az" accepts a to z, "za" accepts nothing; characters after the second are ignored.
        const char first = text[0], last = text[1];
        // Characters compare as signed 8-bit values; a reversed range holds none.
        if (first <= last)
            SetFollowedByNext(sp::range_p(first, last), id);
        else
            SetFollowedByNext(sp::nothing_p, id);
        break;
    }
    case PlainRule::Sequence:
    case PlainRule::Or: {
        // Or tries b only where a fails, and a match of a stands even if a later piece of the
        // grammar then fails. With a single operand linked, both kinds become a copy of that
        // operand.
        const std::shared_ptr<CRule> a = RuleOf(0, id), b = RuleOf(1, id);
        if (a && b && m_row.kind == PlainRule::Sequence)
            m_rule->Set(StoredRule(RuleRef(a) >> RuleRef(b)));
        else if (a && b)
            m_rule->Set(StoredRule(RuleRef(a) | RuleRef(b)));
        else if (a || b)
            CopyOf(a ? a : b);
        break;
    }
    case PlainRule::Optional:
        if (const std::shared_ptr<CRule> operand = RuleOf(0, id))
            m_rule->Set(StoredRule(!RuleRef(operand)));
        break;
    case PlainRule::Plus:
        // Repetition stops after a match of nothing and counts its steps against the parse budget,
        // so that even repeating an optional rule comes to an end.
        if (const std::shared_ptr<CRule> operand = RuleOf(0, id))
            m_rule->Set(StoredRule(Repetition(RuleRef(operand), 1)));
        break;
    case PlainRule::Star:
        if (const std::shared_ptr<CRule> operand = RuleOf(0, id))
            m_rule->Set(StoredRule(Repetition(RuleRef(operand), 0)));
        break;
    }
}

// ---- The rules that hand out what they matched ---------------------------------------------

void CInstRuleInt::Rebuild(int id)
{
    // The action sits inside the parser that m_rule itself stores, so it refers to m_rule weakly;
    // a shared pointer would keep the rule alive for good.
    SetFollowedByNext(Untyped<sp::int_parser<int>>(sp::int_parser<int>())[MatchAction{Self()}], id);
}

int CInstRuleInt::R2L_GetInt(int /*id*/, short /*index*/)
{
    return m_value;
}

// Runs as soon as this piece matches, so the value stays even if the text as a whole fails later.
// It is stored before the trigger so that a pull made in response sees the new number.
void CInstRuleInt::OnMatched(const char* first, const char* last)
{
    m_value = MatchedNumber<int>(first, last);
    Fire(*this, 1);
}

void CInstRuleReal::Rebuild(int id)
{
    using Real = sp::real_parser<double, sp::real_parser_policies<double>>; // signed
    SetFollowedByNext(Untyped<Real>(Real())[MatchAction{Self()}], id);
}

float CInstRuleReal::R2L_GetFloat(int /*id*/, short /*index*/)
{
    return m_value;
}

void CInstRuleReal::OnMatched(const char* first, const char* last)
{
    m_value = static_cast<float>(MatchedNumber<double>(first, last));
    Fire(*this, 1);
}

void CInstRuleAction::Rebuild(int id)
{
    // Output 1 gives the rule whose text is captured, output 0 what follows it; text matched by
    // next does not enter m_text. Without a rule on output 1 this one is a plain copy of next,
    // with no action.
    const std::shared_ptr<CRule> next = RuleOf(0, id), taken = RuleOf(1, id);
    if (taken && next)
        m_rule->Set(StoredRule(RuleRef(taken)[MatchAction{Self()}] >> RuleRef(next)));
    else if (taken)
        m_rule->Set(StoredRule(RuleRef(taken)[MatchAction{Self()}]));
    else if (next)
        CopyOf(next);
}

CString CInstRuleAction::R2L_GetString(int /*id*/, short /*index*/)
{
    return m_text;
}

void CInstRuleAction::OnMatched(const char* first, const char* last)
{
    m_text = CString(Trimmed(first, last));
    Fire(*this, 2);
}

// Nine of these names are one template with different rows of kPlainRules; Int, Real and Action
// are classes of their own.
REGISTER_COMPONENT_CLASS(CInstRuleAlnum, CreateComponentOf<CInstRuleAlnum>);
REGISTER_COMPONENT_CLASS(CInstRuleAlpha, CreateComponentOf<CInstRuleAlpha>);
REGISTER_COMPONENT_CLASS(CInstRuleInt, CreateComponentOf<CInstRuleInt>);
REGISTER_COMPONENT_CLASS(CInstRuleReal, CreateComponentOf<CInstRuleReal>);
REGISTER_COMPONENT_CLASS(CInstRuleString, CreateComponentOf<CInstRuleString>);
REGISTER_COMPONENT_CLASS(CInstRuleRange, CreateComponentOf<CInstRuleRange>);
REGISTER_COMPONENT_CLASS(CInstRuleSequence, CreateComponentOf<CInstRuleSequence>);
REGISTER_COMPONENT_CLASS(CInstRuleOr, CreateComponentOf<CInstRuleOr>);
REGISTER_COMPONENT_CLASS(CInstRuleOptional, CreateComponentOf<CInstRuleOptional>);
REGISTER_COMPONENT_CLASS(CInstRulePlus, CreateComponentOf<CInstRulePlus>);
REGISTER_COMPONENT_CLASS(CInstRuleStar, CreateComponentOf<CInstRuleStar>);
REGISTER_COMPONENT_CLASS(CInstRuleAction, CreateComponentOf<CInstRuleAction>);
