#pragma once

// Helpers for the translator's tests: translate a DSP code text, check that
// the project's assembler accepts the result, and run the result's code
// once on a data block to read the lanes of its variables.

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "asm/AsmCode.h"
#include "asm/CAsmCompiler.h"
#include "asm/SoundProcessData.h"
#include "dspcode/CDspTranslator.h"
#include "dspcode/DspRegisterReuse.h"
#include "tests/support/RunAsmCode.h"

namespace dsptest {

inline std::string Translate(const std::string& source)
{
    return CDspTranslator::Translate(CString(source)).Str();
}

// The assembler's verdict on a translated text.
inline bool Assembles(const std::string& text)
{
    return !CAsmCompiler::Compile(CString(text), CAsmCode::kTargetX86)->IsCompileFailed();
}

// The part of the text from the first occurrence of marker on.
inline std::string From(const std::string& text, const std::string& marker)
{
    const std::size_t at = text.find(marker);
    return at == std::string::npos ? std::string() : text.substr(at);
}

// The part of the text from the first occurrence of marker up to the
// comment of the assignment after it (or the end given): one operation's
// code.
inline std::string Section(const std::string& text, const std::string& marker,
                           const std::string& end = "\r\n// Assignment")
{
    const std::string from = From(text, marker);
    return from.substr(0, from.find(end));
}

inline DWORD Bits(float value)
{
    return std::bit_cast<DWORD>(value);
}

// The text between a prologue that points ebp at the data block and a
// return; the directive lines stay at its head.
inline std::string AsRoutine(const std::string& text)
{
    std::size_t code = 0;
    while (text.compare(code, 1, "#") == 0)
        code = text.find("\r\n", code) + 2;
    return text.substr(0, code) + "push ebp; mov ebp, edx;" + text.substr(code) + "pop ebp; ret;";
}

// One run of a translated text: its code is assembled between a prologue
// that points ebp at the data block and a return, every variable gets a
// data offset and its initial values, and the routine runs once (with the
// sample counter 0). Run runs it again, for a later sample. The text as
// the DSP code component compiles it (its registers reused between
// statements) runs beside it on a data block of its own, given the same
// inputs: after every run both blocks must hold the same bytes.
class DspRun {
public:
    explicit DspRun(const std::string& source, bool runOnce = true) : m_text(Translate(source))
    {
        m_code = CAsmCompiler::Compile(CString(AsRoutine(m_text)), CAsmCode::kTargetX86);
        m_reusedCode =
            CAsmCompiler::Compile(CString(AsRoutine(ReuseHeldRegisters(CString(m_text)).Str())), CAsmCode::kTargetX86);
        if (m_code->IsCompileFailed() || m_reusedCode->IsCompileFailed()) {
            ADD_FAILURE() << "does not assemble:\n" << m_text;
            return;
        }
        m_runner = std::make_unique<qmtest::CodeRunner>(*m_code, m_data);
        m_reusedRunner = std::make_unique<qmtest::CodeRunner>(*m_reusedCode, m_reusedData);
        if (runOnce)
            Run(0);
    }

    const std::string& Text() const { return m_text; }
    bool Run(int sampleCounter)
    {
        m_ran = m_runner && m_runner->Run(sampleCounter);
        const bool reusedRan = m_reusedRunner && m_reusedRunner->Run(sampleCounter);
        EXPECT_EQ(reusedRan, m_ran) << m_text;
        if (m_ran && reusedRan && m_data.GetSize() == m_reusedData.GetSize()
            && std::memcmp(m_data.GetBuffer(), m_reusedData.GetBuffer(), static_cast<std::size_t>(m_data.GetSize()))
                   != 0)
            ADD_FAILURE() << "the code with registers reused leaves other memory; as written:\n"
                          << m_text << "\nas compiled:\n"
                          << ReuseHeldRegisters(CString(m_text)).Str();
        return m_ran;
    }
    // Sets the first lanes of a variable (its first four 32-bit words, or
    // the four lanes of a double).
    template <class T>
    void Set(const char* name, const std::array<T, 4>& lanes)
    {
        const CVar* variable = m_code ? m_code->FindVariable(name) : nullptr;
        if (!variable) {
            ADD_FAILURE() << "no variable " << name << " in\n" << m_text;
            return;
        }
        std::memcpy(m_data.GetBuffer() + variable->GetDataOffset(), lanes.data(), sizeof lanes);
        if (const CVar* twin = m_reusedCode->FindVariable(name))
            std::memcpy(m_reusedData.GetBuffer() + twin->GetDataOffset(), lanes.data(), sizeof lanes);
    }

    // The first four 32-bit words of the variable (its four lanes, or the
    // first two lanes of a double).
    std::array<DWORD, 4> Words(const char* name) const { return Read<DWORD>(name); }
    std::array<float, 4> Floats(const char* name) const { return Read<float>(name); }
    std::array<int, 4> Ints(const char* name) const { return Read<int>(name); }
    std::array<double, 4> Doubles(const char* name) const { return Read<double>(name); }

private:
    template <class T>
    std::array<T, 4> Read(const char* name) const
    {
        std::array<T, 4> lanes{};
        const CVar* variable = m_code ? m_code->FindVariable(name) : nullptr;
        if (!variable || !m_ran) {
            ADD_FAILURE() << "no value of " << name << " in\n" << m_text;
            return lanes;
        }
        std::memcpy(lanes.data(), m_data.GetBuffer() + variable->GetDataOffset(), sizeof lanes);
        return lanes;
    }

    std::string m_text;
    std::unique_ptr<CAsmCode> m_code;
    CSoundProcessData m_data;
    std::unique_ptr<qmtest::CodeRunner> m_runner;
    std::unique_ptr<CAsmCode> m_reusedCode;
    CSoundProcessData m_reusedData;
    std::unique_ptr<qmtest::CodeRunner> m_reusedRunner;
    bool m_ran = false;
};

} // namespace dsptest
