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

class CInstRuleAlnum : public CInstRuleBase {
public:
    static constexpr short kTypeId = 251;
    using CInstRuleBase::CInstRuleBase;
    CString GetName() override { return "Rule Alnum"; }
    CString GetDescription() override { return "One letter or digit, then the next rule"; }

protected:
    void Rebuild(int id) override;
};

class CInstRuleAlpha : public CInstRuleBase {
public:
    static constexpr short kTypeId = 254;
    using CInstRuleBase::CInstRuleBase;
    CString GetName() override { return "Rule Alpha"; }
    CString GetDescription() override { return "One letter, then the next rule"; }

protected:
    void Rebuild(int id) override;
};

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

class CInstRuleString : public CInstRuleBase {
public:
    static constexpr short kTypeId = 247;
    using CInstRuleBase::CInstRuleBase;
    CString GetName() override { return "Rule String"; }
    CString GetDescription() override { return "The text of the String input, then the next rule"; }

protected:
    void Rebuild(int id) override;
};

class CInstRuleRange : public CInstRuleBase {
public:
    static constexpr short kTypeId = 265;
    using CInstRuleBase::CInstRuleBase;
    CString GetName() override { return "Rule Range"; }
    CString GetDescription() override
    {
        return "One character from the first to the second character of the String input";
    }

protected:
    void Rebuild(int id) override;
};

class CInstRuleSequence : public CInstRuleBase {
public:
    static constexpr short kTypeId = 252;
    using CInstRuleBase::CInstRuleBase;
    CString GetName() override { return "Rule Sequence"; }
    CString GetDescription() override { return "The first rule followed by the second"; }

protected:
    void Rebuild(int id) override;
};

class CInstRuleOr : public CInstRuleBase {
public:
    static constexpr short kTypeId = 246;
    using CInstRuleBase::CInstRuleBase;
    CString GetName() override { return "Rule Or"; }
    CString GetDescription() override { return "The first rule, else the second"; }

protected:
    void Rebuild(int id) override;
};

class CInstRuleOptional : public CInstRuleBase {
public:
    static constexpr short kTypeId = 264;
    using CInstRuleBase::CInstRuleBase;
    CString GetName() override { return "Rule Optional"; }
    CString GetDescription() override { return "The rule, zero times or once"; }

protected:
    void Rebuild(int id) override;
};

class CInstRulePlus : public CInstRuleBase {
public:
    static constexpr short kTypeId = 255;
    using CInstRuleBase::CInstRuleBase;
    CString GetName() override { return "Rule Plus"; }
    CString GetDescription() override { return "The rule, once or more"; }

protected:
    void Rebuild(int id) override;
};

class CInstRuleStar : public CInstRuleBase {
public:
    static constexpr short kTypeId = 248;
    using CInstRuleBase::CInstRuleBase;
    CString GetName() override { return "Rule Star"; }
    CString GetDescription() override { return "The rule, zero times or more"; }

protected:
    void Rebuild(int id) override;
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
