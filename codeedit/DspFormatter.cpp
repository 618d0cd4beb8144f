#include "codeedit/DspFormatter.h"

#include "codeedit/DspColourActions.h"
#include "dspcode/DspGrammer.h"
#include "platform/TextException.h"

#include <cstring>

int FormatDspCode(CString text, std::vector<ColourSpan>& spans)
{
    const char* first = text.GetString();
    const char* last = first + std::strlen(first);
    CDspColourActions::SetSink(&spans, first, nullptr);
    CDspColourActions::ResetParseState();
    int result = -1;
    try {
        const char* stop = ParseDspCode<CDspColourActions>(first, last);
        if (stop != last)
            result = static_cast<int>(stop - first);
    } catch (const CTextException&) {
        // Nesting beyond the grammar's limit ends the parse; the colouring
        // cannot tell which construct it was in, so the text counts as not
        // parsing from its start.
        result = 0;
    }
    CDspColourActions::SetSink(nullptr, nullptr, nullptr);
    CDspColourActions::ResetParseState();
    return result;
}
