// One translation from entry to end: the reset, the parse and the assembly
// text made of the prefix, the declaration statements and the code.

#include "dspcode/CDspTranslator.h"

#include "dspcode/DspGrammer.h"
#include "platform/DebugOutput.h"
#include "platform/Sync.h"
#include "platform/TextException.h"

#include <cstring>
#include <exception>

// The grammar is instantiated for the translator in DspGrammer.cpp.
extern template const char* ParseDspCode<CDspTranslator>(const char*, const char*);

namespace {

// A statement holds at most this many names.
constexpr int kNamesPerStatement = 5;

void ReportError(const CString& message)
{
    CDspTranslator::State().errorText = message;
    OutputDebugStringA((CString("DSP Code Error: ") + message + "\r\n").GetString());
}

} // namespace

CString CDspTranslator::Translate(const CString& source)
{
    // The state is process-wide: one translation at a time.
    static CCriticalSection lock;
    CSingleLock guard(&lock, TRUE);

    DspTranslatorState& s = State();
    ResetState();
    s.prefix.Empty();
    s.errorText.Empty();
    s.stopOffset = -1;
    // Internal errors end the translation as a failed parse does; the
    // caller gets the prefix text and never an exception.
    CString text;
    bool translated = false;
    try {
        if (Parse(source)) {
            text = s.code.TakeAfter((s.prefix + DeclarationStatements()).Str());
            translated = true;
        }
    } catch (const CTextException& e) {
        ReportError(e.GetText());
    } catch (int code) {
        CString message;
        message.Format("Internal error %d", code);
        ReportError(message);
    } catch (const std::exception& e) {
        ReportError(e.what());
    }
    ResetState();
    s.current.reset();
    s.sourceStart = nullptr;
    if (!translated)
        return s.prefix;
    return text;
}

CString CDspTranslator::GetErrorText()
{
    return State().errorText;
}

int CDspTranslator::GetStopOffset()
{
    return State().stopOffset;
}

bool CDspTranslator::Parse(const CString& source)
{
    ResetParseState();
    const char* first = source.GetString();
    const char* last = first + std::strlen(first);
    State().sourceStart = first;
    const char* stop = ParseDspCode<CDspTranslator>(first, last);
    State().stopOffset = stop == last ? -1 : static_cast<int>(stop - first);
    return stop == last;
}

CString CDspTranslator::DeclarationStatements()
{
    CString text;
    CString statementType;
    int count = 0;
    for (const auto& declaration : State().declarations) {
        // Only neighbours of one type text share a statement.
        if (declaration->typeText != statementType || count >= kNamesPerStatement) {
            if (!text.IsEmpty())
                text += ";\r\n";
            text += declaration->typeText + " ";
            statementType = declaration->typeText;
            count = 1;
        } else {
            text += ", ";
            ++count;
        }
        text += declaration->name;
        if (declaration->arraySize > 0)
            text.AppendFormat("[%d]", declaration->arraySize);
        text += declaration->initialiser;
    }
    if (!text.IsEmpty())
        text += ";\r\n";
    return text;
}
