#pragma once

// The rule components of the run-time parser. Each contributes one piece of
// a grammar and reaches further pieces through its Rule outputs; asked for
// its rule with a new run-time id (L2R_GetRule) it rebuilds its rule from
// the rules of its outputs, asked again with the same id it answers the rule
// as it is (so a cycle of Rule links makes a recursive grammar). "next" is
// the rule of output 0. Int, Real and Action hand out what they matched, with
// a trigger, while a parse runs.

#include "components/data/parser/Rule.h"
#include "model/Inst.h"

#include <memory>

class CInstRuleBase : public CInst, public rules::IRuleOwner {
public:
    CInstRuleBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstRuleBase() override;

    CRule* L2R_GetRule(int id, short index) override;
    void OnOutputLinksChanged(short index) override;
    void OnMatched(const char* /*first*/, const char* /*last*/) override {}

protected:
    // Rebuilds the rule with the rules of the outputs fetched with id.
    virtual void Rebuild(int id) = 0;
    // The rule output j gives for id; null when unlinked or it gives none.
    std::shared_ptr<CRule> RuleOf(int j, int id);
    // primitive, followed by next when there is one.
    template <class ParserT>
    void SetFollowedByNext(const ParserT& primitive, int id);
    // A copy of the rule as it is now.
    void CopyOf(const std::shared_ptr<CRule>& rule) { m_rule->Set(rule->Get()); }
    // The text of input 1, pulled with id.
    std::string PullText(int id);
    std::weak_ptr<CRule> Self() const { return m_rule; }

    std::shared_ptr<CRule> m_rule;

private:
    int m_lastRebuildId = -1;
};

// The rules that add nothing to the base but the rule they build: one row
// each, in the order of PlainRule.
enum class PlainRule { Alnum, Alpha, String, Range, Sequence, Or, Optional, Plus, Star };

struct PlainRuleRow {
    PlainRule kind;
    short typeId;
    const char* name;
    const char* description;
};

// clang-format off
inline constexpr PlainRuleRow kPlainRules[] = {
    {PlainRule::Alnum,    251, "Rule Alnum",    "One letter or digit, then the next rule"},
    {PlainRule::Alpha,    254, "Rule Alpha",    "One letter, then the next rule"},
    {PlainRule::String,   247, "Rule String",   "The text of the String input, then the next rule"},
    {PlainRule::Range,    265, "Rule Range",    "One character from the first to the second character of the String input"},
    {PlainRule::Sequence, 252, "Rule Sequence", "The first rule followed by the second"},
    {PlainRule::Or,       246, "Rule Or",       "The first rule, else the second"},
    {PlainRule::Optional, 264, "Rule Optional", "The rule, zero times or once"},
    {PlainRule::Plus,     255, "Rule Plus",     "The rule, once or more"},
    {PlainRule::Star,     248, "Rule Star",     "The rule, zero times or more"},
};
// clang-format on

class CInstPlainRule : public CInstRuleBase {
public:
    CInstPlainRule(const PlainRuleRow& row, short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstRuleBase(typeId, engine, parent, x, y), m_row(row)
    {}
    CString GetName() override { return m_row.name; }
    CString GetDescription() override { return m_row.description; }

protected:
    void Rebuild(int id) override;

private:
    const PlainRuleRow& m_row;
};

template <PlainRule Kind>
class TInstPlainRule : public CInstPlainRule {
public:
    static constexpr const PlainRuleRow& kRow = kPlainRules[static_cast<int>(Kind)];
    static_assert(kRow.kind == Kind, "kPlainRules holds the rules in the order of PlainRule");
    static constexpr short kTypeId = kRow.typeId;

    TInstPlainRule(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstPlainRule(kRow, typeId, engine, parent, x, y)
    {}
};

using CInstRuleAlnum = TInstPlainRule<PlainRule::Alnum>;
using CInstRuleAlpha = TInstPlainRule<PlainRule::Alpha>;
using CInstRuleString = TInstPlainRule<PlainRule::String>;
using CInstRuleRange = TInstPlainRule<PlainRule::Range>;
using CInstRuleSequence = TInstPlainRule<PlainRule::Sequence>;
using CInstRuleOr = TInstPlainRule<PlainRule::Or>;
using CInstRuleOptional = TInstPlainRule<PlainRule::Optional>;
using CInstRulePlus = TInstPlainRule<PlainRule::Plus>;
using CInstRuleStar = TInstPlainRule<PlainRule::Star>;

// ---- The rules that hand out what they matched --------------------------------------

class CInstRuleInt : public CInstRuleBase {
public:
    static constexpr short kTypeId = 245;
    using CInstRuleBase::CInstRuleBase;
    CString GetName() override { return "Rule Int"; }
    CString GetDescription() override { return "A signed decimal integer, handed out on the Int output"; }
    int R2L_GetInt(int id, short index) override;
    void OnMatched(const char* first, const char* last) override;

protected:
    void Rebuild(int id) override;

private:
    int m_value = 0;
};

class CInstRuleReal : public CInstRuleBase {
public:
    static constexpr short kTypeId = 244;
    using CInstRuleBase::CInstRuleBase;
    CString GetName() override { return "Rule Real"; }
    CString GetDescription() override { return "A real number, handed out on the Float output"; }
    float R2L_GetFloat(int id, short index) override;
    void OnMatched(const char* first, const char* last) override;

protected:
    void Rebuild(int id) override;

private:
    float m_value = 0.0f;
};

class CInstRuleAction : public CInstRuleBase {
public:
    static constexpr short kTypeId = 250;
    using CInstRuleBase::CInstRuleBase;
    CString GetName() override { return "Rule Action"; }
    CString GetDescription() override
    {
        return "The text the rule of output 1 matched, handed out on the String output";
    }
    CString R2L_GetString(int id, short index) override;
    void OnMatched(const char* first, const char* last) override;

protected:
    void Rebuild(int id) override;

private:
    CString m_text;
};
