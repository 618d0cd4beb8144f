#pragma once

// Parses every string that reaches it with the grammar its Rule output
// leads to, and tells whether the whole string matched. The rule is fetched
// at Initialise and Refresh (and again before a parse once the rule wiring
// has changed), so the texts of String and Range rules are those of the
// last fetch. A parse that reaches the parse bounds fails and leaves its
// reason in the debug output.

#include "model/Inst.h"

#include <atomic>
#include <memory>
#include <string>

class CRule;

class CInstCustomParser : public CInst {
public:
    static constexpr short kTypeId = 243;

    CInstCustomParser(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Custom Parser"; }
    CString GetDescription() override { return "Whether a text matches the grammar of the linked rules"; }
    void Initialise() override;
    void Refresh() override;
    bool IsInputActive(int index) override;
    bool R2L_GetBoolean(int id, short index) override;
    // Every trigger parses: output 2 fires, the text is parsed, then outputs
    // 1 and 3 fire; without a rule the result is false and only output 1
    // fires. A trigger that arrives while this parser's own parse runs on
    // the same thread (through an action) is ignored.
    void L2R_TriggerId(int id, short index) override;
    void OnOutputLinksChanged(short index) override;

    // Why the last parse stopped early; empty when it ran to its end.
    const std::string& GetLastError() const { return m_lastError; }

private:
    void FetchRule();

    std::weak_ptr<CRule> m_rule;
    unsigned m_fetchedGeneration = 0;
    std::atomic<bool> m_result{false};
    std::string m_lastError;
};
