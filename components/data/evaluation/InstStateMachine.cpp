/*
 * Runs a state machine whose definition is a text such as "s 0; 1 -> 2;", read with a Boost.Spirit
 * Classic grammar. Read collects states and transitions in a ReadingContext, and ReadDefinition
 * takes them over, starts at the first state and reports validity on output 1. After that a
 * trigger on input 0 pulls a value and follows a matching transition, while input 2 returns to the
 * first state. m_current points into m_states, so the two must be replaced together;
 * m_currentNumber is what pulls for the integer see.
 */
#include "components/data/evaluation/InstStateMachine.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"

#include <boost/spirit/include/classic_core.hpp>

#include <string>

namespace sp = boost::spirit::classic;

namespace {

// What one reading builds. Each reading has its own, so machines on
// different threads read their texts independently.
struct ReadingContext {
    // Held by pointer so that underConstruction stays valid when the vector grows.
    std::vector<std::unique_ptr<CSMachState>> states;
    CSMachState* underConstruction = nullptr;
    int number = 0; // the state number just read
    int value = 0;  // the transition's value and target just read
    int target = 0;
};

using Scanner = sp::scanner<const char*, sp::scanner_policies<sp::skipper_iteration_policy<>>>;
using Rule = sp::rule<Scanner>;

// Every item consumes at least three characters, so matching ends after a
// number of steps linear in the length of the text.
bool Read(const char* first, const char* last, ReadingContext& context)
{
    // Runs only once a whole item has matched up to its semicolon, so a number stored by a broken
    // item creates nothing.
    const auto addState = [&context](const char*, const char*) {
        context.states.push_back(std::make_unique<CSMachState>(context.number));
        context.underConstruction = context.states.back().get();
    };
    const auto addTransition = [&context](const char*, const char*) {
        // A transition belongs to the state read last; one that comes before any state is accepted
        // by the grammar but dropped.
        if (context.underConstruction)
            context.underConstruction->AddTransition(context.value, context.target);
    };
    const sp::int_parser<int> number;
    Rule state = (sp::ch_p('s') >> number[sp::assign_a(context.number)] >> sp::ch_p(';'))[addState];
    Rule transition = (number[sp::assign_a(context.value)] >> sp::str_p("->") >> number[sp::assign_a(context.target)]
                       >> sp::ch_p(';'))[addTransition];
    // A state begins with s and a transition with a number, so the order of the alternatives does
    // not matter. The rules are held by reference and have to outlive the parse.
    Rule items = *(state | transition);

    sp::skipper_iteration_policy<> skipper;
    sp::scanner_policies<sp::skipper_iteration_policy<>> policies(skipper);
    // The scanner advances this variable itself, so afterwards it shows where reading stopped.
    const char* position = first;
    Scanner scan(position, last, policies);
    scan.skip(scan); // leading white space, once
    const bool matched = static_cast<bool>(items.parse(scan));
    // The repetition also matches zero items and so cannot fail; the position decides whether the
    // whole text was read.
    return matched && position == last;
}

} // namespace

void CSMachState::AddTransition(int inputValue, int target)
{
    // The order of adding counts: OnValue takes the first transition that matches.
    m_transitions.push_back(std::make_unique<CSMachTransition>(inputValue, target));
}

CInstStateMachine::CInstStateMachine(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    // s 0; 1 -> 2; s 2; 1 -> 0;
    m_states.push_back(std::make_unique<CSMachState>(0));
    m_states.back()->AddTransition(1, 2);
    m_states.push_back(std::make_unique<CSMachState>(2));
    m_states.back()->AddTransition(1, 0);
    // Built without the parser, so the machine has a current state before any definition is read.
    m_current = m_states.front().get();
    QueueForInit();
}

void CInstStateMachine::Initialise()
{
    CConnectorIn* definition = GetInput(1);
    ReadDefinition(definition ? definition->GetString(NewTriggerId()) : CString());
}

void CInstStateMachine::ReadDefinition(const CString& text)
{
    m_states.clear();
    m_current = nullptr;
    ReadingContext context;
    // States read before an error are kept: "s 0; 1 -> 2; x" is invalid, yet leaves state 0 with
    // its transition. An empty text is valid and has no states.
    m_valid = Read(text.GetString(), text.GetString() + text.GetLength(), context);
    if (!context.states.empty()) {
        // Moving the vector into m_states later does not move the states themselves, so this
        // pointer stays good. With no states m_currentNumber keeps its earlier value.
        m_current = context.states.front().get();
        m_currentNumber = m_current->m_number;
    }
    if (CConnectorOut* valid = GetOutput(1))
        valid->Trigger(NewTriggerId());
    m_states = std::move(context.states);
}

bool CInstStateMachine::R2L_GetBoolean(int /*id*/, short /*index*/)
{
    return m_valid;
}

int CInstStateMachine::R2L_GetInt(int /*id*/, short /*index*/)
{
    return m_currentNumber;
}

void CInstStateMachine::L2R_TriggerId(int id, short index)
{
    switch (index) {
    case 0: OnValue(id); break;
    case 1:
        if (CConnectorIn* definition = GetInput(1))
            ReadDefinition(definition->GetString(id));
        break;
    case 2: OnReset(id); break;
    default: break;
    }
}

void CInstStateMachine::OnValue(int id)
{
    CConnectorIn* input = GetInput(0);
    if (!input || !m_current)
        return;
    // The value is pulled only when there is a current state to apply it to.
    const int value = input->GetInt(id);
    const CSMachTransition* fired = nullptr;
    for (const auto& transition : m_current->m_transitions)
        if (transition->m_inputValue == value) {
            fired = transition.get();
            break;
        }
    // A value without a transition changes nothing and fires nothing.
    if (!fired)
        return;
    // The number is set even if no state carries it; m_current then stays, and the next value is
    // tried against the same transitions.
    m_currentNumber = fired->m_target;
    // Several states with one number: the last of them.
    for (const auto& state : m_states)
        if (state->m_number == m_currentNumber)
            m_current = state.get();
    if (CConnectorOut* output = GetOutput(0))
        output->Trigger(id);
}

void CInstStateMachine::OnReset(int id)
{
    // Back to the first state of the text, whatever its number. Without states the number is kept,
    // and the output fires in both cases.
    m_current = m_states.empty() ? nullptr : m_states.front().get();
    if (m_current)
        m_currentNumber = m_current->m_number;
    if (CConnectorOut* output = GetOutput(0))
        output->Trigger(id);
}

REGISTER_COMPONENT_CLASS(CInstStateMachine, CreateComponentOf<CInstStateMachine>);
