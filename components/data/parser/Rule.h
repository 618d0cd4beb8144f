#pragma once

// The run-time parser's rules: every rule component owns one CRule, a
// stored rule over 8-bit characters that skips white space (space, tab,
// line feed, vertical tab, form feed, carriage return) before each primitive.
// Composites refer to the CRule of each component they were given (a later
// rebuild of that rule is seen by all of them; a deleted component's rule
// no longer matches) through RuleRef, and repeat through Repetition.
//
// A parse always ends: a repetition stops when its operand matches without
// moving on, a rule entered again where it was entered before without
// consuming anything (left recursion) does not match there, and the rules
// entered at once and the steps of one parse are bounded; a parse that
// reaches a bound fails and tells why. Every parse has its own context, so
// parses on different threads do not meet.

#include <boost/spirit/include/classic_core.hpp>
#include <boost/spirit/include/classic_stored_rule.hpp>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace rules {

namespace sp = boost::spirit::classic;

using Scanner = sp::scanner<const char*, sp::scanner_policies<sp::skipper_iteration_policy<>>>;
using StoredRule = sp::stored_rule<Scanner>;

// What a rule's actions report to: the rule component that owns the rule.
class IRuleOwner {
public:
    virtual void OnMatched(const char* first, const char* last) = 0;

protected:
    ~IRuleOwner() = default;
};

} // namespace rules

class CRule : public std::enable_shared_from_this<CRule> {
public:
    CRule() = default;
    CRule(const CRule&) = delete;
    CRule& operator=(const CRule&) = delete;

    // A copy that shares the parser the rule holds now; empty (matching
    // nothing) when the rule has none.
    rules::StoredRule Get() const;
    void Set(const rules::StoredRule& rule);

    // The component whose actions this rule's actions report to; null once
    // the component is gone.
    rules::IRuleOwner* GetOwner() const { return m_owner.load(); }
    void SetOwner(rules::IRuleOwner* owner) { m_owner.store(owner); }

    // Counts every change of rule wiring and every rule component removed,
    // so that a parser knows its references are old.
    static unsigned GetWiringGeneration();
    static void OnWiringChanged();

private:
    rules::StoredRule m_rule;
    std::atomic<rules::IRuleOwner*> m_owner{nullptr};
};

namespace rules {

// The bounds of one parse.
inline constexpr int kMaxRuleDepth = 1000;               // rules entered at once
inline constexpr std::size_t kBaseStepBudget = 1u << 20; // steps, plus kStepsPerCharacter per character
inline constexpr std::size_t kStepsPerCharacter = 16;

// The outcome of a parse: matched the whole text, and why it stopped when
// a bound ended it (empty otherwise).
struct ParseOutcome {
    bool matched = false;
    std::string error;
};

// Parses the whole text with the rule: leading white space is skipped,
// trailing white space is not (it makes the result false). A null or
// expired rule matches nothing.
ParseOutcome ParseText(const void* owner, const std::shared_ptr<CRule>& rule, const char* first, const char* last);

// The bookkeeping of the parse running on this thread.
class ParseContext {
public:
    // owner: what runs the parse (a parser component), to tell re-entry.
    ParseContext(const void* owner, std::size_t textLength);
    ~ParseContext();
    ParseContext(const ParseContext&) = delete;
    ParseContext& operator=(const ParseContext&) = delete;

    // The context of the parse running on this thread, or null.
    static ParseContext* Current();
    // Whether this owner's parse runs on this thread, below the current one.
    static bool IsRunningFor(const void* owner);

    // One step of work; false (and the parse fails) once the budget is spent.
    bool Step();
    // Entering a rule at a position; false when that would recurse without
    // consuming anything or go too deep, or the budget is spent.
    bool Enter(const CRule* rule, const char* position);
    void Leave() { m_active.pop_back(); }

    bool Stopped() const { return !m_error.empty(); }
    const std::string& Error() const { return m_error; }

private:
    struct Active {
        const CRule* rule;
        const char* position;
    };
    std::vector<Active> m_active; // positions never decrease towards the top
    std::size_t m_steps = 0;
    std::size_t m_budget;
    std::string m_error;
    const void* m_owner;
    ParseContext* m_outer; // the parse whose action started this one, or null
};

// The current rule of a component, looked up at each use.
struct RuleRef : sp::parser<RuleRef> {
    using self_t = RuleRef;
    template <class ScannerT>
    struct result {
        using type = typename sp::match_result<ScannerT, sp::nil_t>::type;
    };

    explicit RuleRef(std::weak_ptr<CRule> target) : target(std::move(target)) {}

    sp::parser_result<self_t, Scanner>::type parse(const Scanner& scan) const;

    std::weak_ptr<CRule> target;
};

// The operand matched again and again, at least minimum times, ending
// when it fails or matches without moving on.
struct Repetition : sp::parser<Repetition> {
    using self_t = Repetition;
    template <class ScannerT>
    struct result {
        using type = typename sp::match_result<ScannerT, sp::nil_t>::type;
    };

    Repetition(RuleRef operand, int minimum) : operand(std::move(operand)), minimum(minimum) {}

    sp::parser_result<self_t, Scanner>::type parse(const Scanner& scan) const;

    RuleRef operand;
    int minimum;
};

// A parser whose match carries no value, so that an action on it gets the
// matched range.
template <class ParserT>
struct Untyped : sp::parser<Untyped<ParserT>> {
    using self_t = Untyped<ParserT>;
    template <class ScannerT>
    struct result {
        using type = typename sp::match_result<ScannerT, sp::nil_t>::type;
    };

    explicit Untyped(const ParserT& subject) : subject(subject) {}

    template <class ScannerT>
    typename sp::parser_result<self_t, ScannerT>::type parse(const ScannerT& scan) const
    {
        const auto start = scan.first;
        const auto hit = subject.parse(scan);
        if (!hit)
            return scan.no_match();
        return scan.create_match(hit.length(), sp::nil_t(), start, scan.first);
    }

    ParserT subject;
};

// A literal that owns its text (the rule may outlive the component's copy).
struct OwnedLiteral : sp::parser<OwnedLiteral> {
    using self_t = OwnedLiteral;
    template <class ScannerT>
    struct result {
        using type = typename sp::match_result<ScannerT, sp::nil_t>::type;
    };

    explicit OwnedLiteral(std::string text) : text(std::make_shared<const std::string>(std::move(text))) {}

    sp::parser_result<self_t, Scanner>::type parse(const Scanner& scan) const
    {
        return sp::strlit<const char*>(text->data(), text->data() + text->size()).parse(scan);
    }

    std::shared_ptr<const std::string> text;
};

// The action of Int, Real and Action: hands the matched range to the rule's
// owner, when it still exists.
struct MatchAction {
    void operator()(const char* first, const char* last) const;
    std::weak_ptr<CRule> rule;
};

} // namespace rules
