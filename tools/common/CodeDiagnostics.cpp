/*
 * Turns the failure of a stream code text into one line of message, and walks a module tree to
 * gather those messages or the labels of modules with the error mark. DSP code passes through the
 * translator and then, as assembly text, through the assembler; assembler code goes straight to
 * the latter. Both leave their reasons in shared state, the translator in static getters and the
 * assembler in the debug output, so the reasons have to be read before the next run.
 */
#include "tools/common/CodeDiagnostics.h"

#include "asm/AsmCode.h"
#include "asm/CAsmCompiler.h"
#include "dspcode/CDspTranslator.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "platform/DebugOutput.h"
#include "sound/InstStreamCode.h"

#include <algorithm>

namespace {

// "LINE:COLUMN: does not parse from here: " and the rest of the line.
std::string WhereItStops(const std::string& text, std::size_t offset)
{
    // An offset past the end is moved to the end, since substr would throw on it.
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    std::size_t lineEnd = text.find_first_of("\r\n", offset);
    if (lineEnd == std::string::npos)
        lineEnd = text.size();
    return std::to_string(line) + ":" + std::to_string(offset - lineStart + 1)
           + ": does not parse from here: " + text.substr(offset, lineEnd - offset);
}

std::string WithoutLineEnd(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

constexpr const char kAssemblerStop[] = "ASM Code Error near: ";

// The assembler names where it stopped by quoting the rest of the text,
// cut to the debugger output's entry limit: the quote ends the text, or
// (cut) begins at its first occurrence.
std::string AssemblerMessage(const std::string& text, const std::string& message)
{
    if (!message.starts_with(kAssemblerStop))
        return WithoutLineEnd(message);
    // The assembler ends its message with a line end of its own.
    std::string rest = message.substr(sizeof kAssemblerStop - 1);
    // Takes off one line end only: the quoted text may end in line ends of its own, which the
    // comparison with the text's tail needs.
    if (rest.ends_with("\r\n"))
        rest.resize(rest.size() - 2);
    std::size_t offset = std::string::npos;
    if (rest.size() <= text.size() && text.compare(text.size() - rest.size(), rest.size(), rest) == 0)
        offset = text.size() - rest.size();
    else
        offset = text.find(rest);
    if (offset == std::string::npos)
        return "does not assemble near: " + WithoutLineEnd(rest);
    return WhereItStops(text, offset);
}

void CollectCodeErrors(CInstCustom& module, std::vector<std::string>& errors)
{
    for (int i = 0; i < module.GetContents().GetComponentCount(); ++i) {
        CInst* component = module.GetContents().GetComponent(i);
        if (!component)
            continue;
        if (component->IsCustom()) {
            CollectCodeErrors(*static_cast<CInstCustom*>(component), errors);
            continue;
        }
        // Components of other types give null here and are passed over; an empty text counts as no
        // error.
        const auto* code = dynamic_cast<CInstStreamCode*>(component);
        if (!code || code->GetState().text.IsEmpty())
            continue;
        const bool dsp = code->GetMode() == CInstStreamCode::kDspCodeMode;
        const std::optional<std::string> error =
            dsp ? DspCodeError(code->GetState().text) : AssemblyError(code->GetState().text);
        if (error)
            errors.push_back(InText(std::string(dsp ? "DSP code" : "assembler code") + " in module \""
                                        + module.GetLabel().GetString() + "\"",
                                    *error));
    }
}

// True when the module or one inside it is reported.
bool CollectMarked(CInstCustom& module, std::vector<std::string>& labels)
{
    // An unmarked module ends the descent, so a mark further in is found only if each module
    // around it is marked too.
    if (!module.HasError())
        return false;
    bool inner = false;
    for (int i = 0; i < module.GetContents().GetComponentCount(); ++i) {
        CInst* component = module.GetContents().GetComponent(i);
        if (component && component->IsCustom())
            inner |= CollectMarked(*static_cast<CInstCustom*>(component), labels);
    }
    // With A, B inside A and C inside B all marked, only C is listed: each call returns true even
    // when it adds no label, which keeps the outer ones out.
    if (!inner)
        labels.push_back(module.GetLabel().GetString());
    return true;
}

} // namespace

std::string InText(const std::string& name, const std::string& error)
{
    // A leading digit is taken for a line number, so the error joins as "name:3:1: ..."; other
    // messages get a colon and a space.
    const bool located = !error.empty() && error[0] >= '0' && error[0] <= '9';
    return name + (located ? ":" : ": ") + error;
}

CDspTranslation TranslateDspCode(const CString& source)
{
    CDspTranslation translation;
    translation.assembly = CDspTranslator::Translate(source);
    // The translator's own message wins over a stop offset, and a negative offset means it did not
    // stop early. The assembly text is filled in either way, so callers look at error first.
    if (!CDspTranslator::GetErrorText().IsEmpty())
        translation.error = std::string("translation failed: ") + CDspTranslator::GetErrorText().GetString();
    else if (CDspTranslator::GetStopOffset() >= 0)
        translation.error = WhereItStops(source.Str(), static_cast<std::size_t>(CDspTranslator::GetStopOffset()));
    return translation;
}

std::optional<std::string> AssemblyError(const CString& text)
{
    // Emptied first so that the last message read below comes from this compile and not from an
    // earlier one.
    qm::ClearDebugOutput();
    if (!CAsmCompiler::Compile(text, CAsmCode::kTargetX86)->IsCompileFailed())
        return std::nullopt;
    const std::vector<std::string> messages = qm::GetDebugOutput();
    if (messages.empty())
        return std::string("does not assemble");
    return AssemblerMessage(text.Str(), messages.back());
}

std::optional<std::string> DspCodeError(const CString& source)
{
    const CDspTranslation translation = TranslateDspCode(source);
    if (translation.error)
        return translation.error;
    // Line and column here count in the translated assembly text, not in the DSP source, hence the
    // prefix.
    if (std::optional<std::string> error = AssemblyError(translation.assembly))
        return "its assembly text does not assemble: " + *error;
    return std::nullopt;
}

std::vector<std::string> StreamCodeErrors(CInstCustom& module)
{
    std::vector<std::string> errors;
    CollectCodeErrors(module, errors);
    return errors;
}

std::vector<std::string> ModulesMarkedWithErrors(CInstCustom& module)
{
    std::vector<std::string> labels;
    CollectMarked(module, labels);
    return labels;
}
