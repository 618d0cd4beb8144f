// A grammar of rule components and a text the custom parser parses with
// it. The input is lines of rules, a line "--", then the text (the rest of
// the input). Rule line k makes rule component k:
//   KIND [OUT0 [OUT1]] [:TEXT]
// KIND is one of  A alnum  a alpha  S string  R range  Q sequence  O or
// ? optional  + plus  * star  I int  F real  X action;  OUT0 and OUT1 are
// the numbers of the rules that its Rule outputs 0 and 1 link to (any
// rule, so that cycles make recursive grammars; numbers out of range are
// left unlinked); TEXT feeds the String input of String and Range rules.
// The parser's Rule output links to rule 0; the text is parsed once whole
// and once per line.

#include "components/data/parser/InstCustomParser.h"
#include "components/data/parser/InstRules.h"
#include "fuzz/FuzzSchematic.h"
#include "fuzz/FuzzTargets.h"
#include "platform/DebugOutput.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// More rules add nothing that a cycle of these cannot reach.
constexpr std::size_t kMaxRules = 64;

CInst* MakeRule(CFuzzSchematic& schematic, char kind)
{
    switch (kind) {
    case 'A': return schematic.Make<CInstRuleAlnum>();
    case 'a': return schematic.Make<CInstRuleAlpha>();
    case 'S': return schematic.Make<CInstRuleString>();
    case 'R': return schematic.Make<CInstRuleRange>();
    case 'Q': return schematic.Make<CInstRuleSequence>();
    case 'O': return schematic.Make<CInstRuleOr>();
    case '?': return schematic.Make<CInstRuleOptional>();
    case '+': return schematic.Make<CInstRulePlus>();
    case '*': return schematic.Make<CInstRuleStar>();
    case 'I': return schematic.Make<CInstRuleInt>();
    case 'F': return schematic.Make<CInstRuleReal>();
    case 'X': return schematic.Make<CInstRuleAction>();
    default: return nullptr;
    }
}

struct RuleLine {
    CInst* rule;
    std::vector<long> outputs;
};

} // namespace

void FuzzParserRules(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t separator = input.find("\n--\n");
    const std::string grammar = input.substr(0, separator);
    const std::string text = separator == std::string::npos ? std::string() : input.substr(separator + 4);

    CFuzzSchematic schematic;
    auto* parser = schematic.Make<CInstCustomParser>();
    CFuzzSource* source = schematic.Feed(parser, 0, CFuzzSource::String);

    std::vector<RuleLine> rules;
    std::istringstream lines(grammar);
    for (std::string line; rules.size() < kMaxRules && std::getline(lines, line);) {
        const std::size_t colon = line.find(':');
        std::istringstream fields(line.substr(0, colon));
        std::string kind;
        if (!(fields >> kind) || kind.size() != 1)
            continue;
        CInst* rule = MakeRule(schematic, kind[0]);
        if (!rule)
            continue;
        RuleLine made{rule, {}};
        for (long target; made.outputs.size() < 2 && fields >> target;)
            made.outputs.push_back(target);
        // Only String and Range rules have a String input; other rules ignore the text.
        if (colon != std::string::npos && (kind[0] == 'S' || kind[0] == 'R'))
            schematic.Feed(rule, 1, CFuzzSource::String)->stringValue = CString(line.substr(colon + 1));
        rules.push_back(made);
    }
    // The input may ask for links the schematic refuses: those are left out.
    for (const RuleLine& line : rules)
        for (std::size_t j = 0; j < line.outputs.size(); ++j)
            if (line.outputs[j] >= 0 && line.outputs[j] < static_cast<long>(rules.size()))
                schematic.TryLink(line.rule, static_cast<int>(j), rules[static_cast<std::size_t>(line.outputs[j])].rule,
                                  0);
    if (!rules.empty())
        schematic.Link(parser, 0, rules.front().rule, 0);
    parser->Initialise();

    const auto parse = [&](const std::string& value) {
        source->stringValue = CString(value);
        source->Fire(CFuzzSource::String);
        parser->R2L_GetBoolean(schematic.NewId(), 1);
    };
    parse(text);
    std::istringstream textLines(text);
    for (std::string line; std::getline(textLines, line);)
        parse(line);
    // A parse that reaches a bound says so in the debugger output.
    qm::ClearDebugOutput();
}
