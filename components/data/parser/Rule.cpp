#include "components/data/parser/Rule.h"

#include <mutex>

namespace {

// Guards every CRule's stored rule: a rebuild on one thread and a parse
// taking its copy on another.
std::mutex& RuleMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::atomic<unsigned> g_wiringGeneration{0};

thread_local rules::ParseContext* t_current = nullptr;

} // namespace

rules::StoredRule CRule::Get() const
{
    std::lock_guard<std::mutex> lock(RuleMutex());
    return m_rule;
}

void CRule::Set(const rules::StoredRule& rule)
{
    rules::StoredRule old;
    {
        std::lock_guard<std::mutex> lock(RuleMutex());
        old = m_rule;
        m_rule = rule;
    }
    // The old parser, when this was its last holder, goes here, outside the lock.
}

unsigned CRule::GetWiringGeneration()
{
    return g_wiringGeneration.load();
}

void CRule::OnWiringChanged()
{
    g_wiringGeneration.fetch_add(1);
}

namespace rules {

ParseContext::ParseContext(const void* owner, std::size_t textLength)
    : m_budget(kBaseStepBudget + kStepsPerCharacter * textLength), m_owner(owner), m_outer(t_current)
{
    t_current = this;
}

ParseContext::~ParseContext()
{
    t_current = m_outer;
}

ParseContext* ParseContext::Current()
{
    return t_current;
}

bool ParseContext::IsRunningFor(const void* owner)
{
    for (const ParseContext* context = t_current; context; context = context->m_outer)
        if (context->m_owner == owner)
            return true;
    return false;
}

bool ParseContext::Step()
{
    if (Stopped())
        return false;
    if (++m_steps > m_budget) {
        m_error = "the parse took more than " + std::to_string(m_budget) + " steps";
        return false;
    }
    return true;
}

bool ParseContext::Enter(const CRule* rule, const char* position)
{
    if (!Step())
        return false;
    // Entries at this position are the top ones; the same rule among them
    // would recurse without consuming anything.
    for (auto k = m_active.rbegin(); k != m_active.rend() && k->position == position; ++k)
        if (k->rule == rule)
            return false;
    if (static_cast<int>(m_active.size()) >= kMaxRuleDepth) {
        m_error = "the rules nest deeper than " + std::to_string(kMaxRuleDepth);
        return false;
    }
    m_active.push_back({rule, position});
    return true;
}

sp::parser_result<RuleRef, Scanner>::type RuleRef::parse(const Scanner& scan) const
{
    ParseContext* context = ParseContext::Current();
    const std::shared_ptr<CRule> rule = target.lock();
    if (!context || !rule)
        return scan.no_match();
    // Left recursion is told by the position of the rule's first token.
    const auto before = scan.first;
    scan.skip(scan);
    const auto start = scan.first;
    if (!context->Enter(rule.get(), start)) {
        scan.first = before;
        return scan.no_match();
    }
    const StoredRule local = rule->Get(); // keeps the parser alive should the rule be rebuilt meanwhile
    auto hit = local.parse(scan);
    context->Leave();
    // A failure, or a match of nothing, leaves the white space unread.
    if (!hit || context->Stopped() || scan.first == start)
        scan.first = before;
    if (!hit || context->Stopped())
        return scan.no_match();
    return hit;
}

sp::parser_result<Repetition, Scanner>::type Repetition::parse(const Scanner& scan) const
{
    ParseContext* context = ParseContext::Current();
    const auto start = scan.first;
    std::size_t length = 0;
    int count = 0;
    while (context && context->Step()) {
        const auto before = scan.first;
        const auto hit = operand.parse(scan);
        if (!hit) {
            scan.first = before;
            break;
        }
        ++count;
        length += hit.length();
        if (scan.first == before)
            break; // matched nothing: once more would match nothing again
    }
    if (count < minimum || !context || context->Stopped()) {
        scan.first = start;
        return scan.no_match();
    }
    return scan.create_match(length, sp::nil_t(), start, scan.first);
}

void MatchAction::operator()(const char* first, const char* last) const
{
    if (const std::shared_ptr<CRule> target = rule.lock())
        if (IRuleOwner* owner = target->GetOwner())
            owner->OnMatched(first, last);
}

ParseOutcome ParseText(const void* owner, const std::shared_ptr<CRule>& rule, const char* first, const char* last)
{
    ParseOutcome outcome;
    if (!rule)
        return outcome;
    ParseContext context(owner, static_cast<std::size_t>(last - first));
    const RuleRef top{std::weak_ptr<CRule>(rule)};
    sp::skipper_iteration_policy<> skipper;
    sp::scanner_policies<sp::skipper_iteration_policy<>> policies(skipper);
    const char* position = first;
    const Scanner scan(position, last, policies);
    const auto hit = top.parse(scan);
    outcome.matched = hit && position == last && !context.Stopped();
    outcome.error = context.Error();
    return outcome;
}

} // namespace rules
