#pragma once

// A one-line arithmetic formula compiled into a postfix program of stack
// items and evaluated in double precision. Names are case-insensitive:
// functions from a fixed table, the constants pi and e, and variables whose
// values the owner sets between evaluations. One expression per user; an
// expression is never shared between threads.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MathEvaluator {

// A routine reads its operands at the top of the evaluation stack and leaves
// its result there: one operand replaces the top, two operands lower the top
// by one (the lower element is the first operand).
using Routine = void (*)(double*& top);

struct FunctionEntry {
    Routine routine = nullptr;
    int arity = 0;
    bool pure = true;
};

class StackItem {
public:
    virtual ~StackItem() = default;
    virtual void Execute(double*& top) = 0;
    virtual bool IsFunction() { return false; }
    virtual bool IsConstant() { return false; }
    // The items this one stands for in the program: itself and its operands.
    virtual int GetItemCount() { return 1; }
};

class StackItemConst : public StackItem {
public:
    explicit StackItemConst(double value) : m_value(value) {}
    void Execute(double*& top) override { *++top = m_value; }
    bool IsConstant() override { return true; }
    double GetValue() const { return m_value; }

private:
    double m_value;
};

class StackItemVar : public StackItem {
public:
    explicit StackItemVar(const double* variable) : m_variable(variable) {}
    void Execute(double*& top) override { *++top = m_variable ? *m_variable : 0.0; }

private:
    const double* m_variable; // not owned: a node of the expression's variable map
};

class StackItemFunc : public StackItem {
public:
    StackItemFunc(const FunctionEntry& entry, bool constantOperands)
        : m_entry(entry), m_constantOperands(constantOperands)
    {}
    void Execute(double*& top) override { m_entry.routine(top); }
    bool IsFunction() override { return true; }
    bool IsConstant() override { return m_entry.pure && m_constantOperands; }
    int GetItemCount() override { return m_entry.arity + 1; }

private:
    FunctionEntry m_entry;
    bool m_constantOperands;
};

class Expression {
public:
    // Parentheses, signs and calls nested deeper than this fail the
    // compilation: the parser is recursive and user text must not exhaust
    // the stack of the thread that compiles it.
    static constexpr int kMaxNesting = 200;

    explicit Expression(bool createVariables);
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;
    ~Expression();

    // True only when the whole text compiled into a non-empty program. On
    // failure the items built before the error stay in the program.
    bool Parse(const char* text);
    // False, with the result untouched, for an empty program. The first
    // evaluation after a compilation folds constant sub-expressions unless
    // noFolding is set.
    bool Evaluate(double& result, bool noFolding);

    double* FindVariable(const std::string& name);
    double* AddVariable(const std::string& name, double value);
    void AddConstant(const std::string& name, double value);
    void AddFunction(const std::string& name, const FunctionEntry& entry);
    void Clear();

    // Open to the owner, which empties it before compiling and walks it in
    // name order. Entries keep their address while the program lives.
    std::map<std::string, double>& Variables() { return m_variables; }
    int GetProgramSize() const { return static_cast<int>(m_program.size()); }
    // The program's one item when it is a constant, else null.
    const StackItemConst* GetSingleConstant() const;

private:
    class Parser;

    void GetFunctionTable();
    // Runs the program once, folding as it goes; answers the stack top.
    double* Fold(std::vector<double>& stack);

    bool m_createVariables;
    bool m_folded = false;
    std::map<std::string, FunctionEntry> m_functions;
    std::map<std::string, double> m_variables;
    std::map<std::string, double> m_constants;
    std::vector<std::unique_ptr<StackItem>> m_program;
};

} // namespace MathEvaluator
