#pragma once

// Why a text of stream code gives no working code, in the form compilers
// report it: "LINE:COLUMN: does not parse from here: TEXT" with the line
// and column (both from 1) where the DSP code grammar or the assembler
// stopped and the rest of that line; the translator's or the assembler's
// own message where they name no place (an array too large, a jump to a
// label its stage does not define). The tools refuse such code rather than
// build a plug-in that renders silence.

#include "platform/CString.h"

#include <optional>
#include <string>
#include <vector>

class CInstCustom;

// An error of the text called name: "name:3:1: does not parse from here:
// ..." for one with a place, "name: translation failed: ..." otherwise.
std::string InText(const std::string& name, const std::string& error);

// A DSP code text translated: its assembly text, or why it gives none.
struct CDspTranslation {
    CString assembly;
    std::optional<std::string> error;
};
CDspTranslation TranslateDspCode(const CString& source);

// Why an assembly text does not assemble, or nothing when it does.
std::optional<std::string> AssemblyError(const CString& text);

// Why a DSP code text gives no code: it does not translate, or its
// translation does not assemble.
std::optional<std::string> DspCodeError(const CString& source);

// One line per stream code component in the module or the modules inside
// it whose text gives no code: 'DSP code in module "Inner":3:1: ...'.
std::vector<std::string> StreamCodeErrors(CInstCustom& module);

// Modules that carry the error mark while none inside them does: where the
// editor showed code that did not compile (or a link past its limit) when
// the schematic was saved. Their labels, innermost first in contents order.
std::vector<std::string> ModulesMarkedWithErrors(CInstCustom& module);
