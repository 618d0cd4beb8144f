#include "codeedit/CodeParser.h"

#include "codeedit/AsmFormatter.h"
#include "codeedit/MultiLineEditor.h"

void CCodeParser::ParseText(CMultiLineEditor& editor, ColourSpanLines& spans)
{
    CString text;
    editor.GetText(text);
    std::vector<ColourSpan> flat;
    int stop = -1;
    if (m_language == kAssembly) {
        stop = FormatAsmCode(text, flat);
    } else {
        stop = m_dspColouring.Colour(std::string_view(text.GetString(), static_cast<std::size_t>(text.GetLength())));
        flat = m_dspColouring.GetSpans();
    }
    spans = BuildLineRuns(flat, std::string_view(text.GetString(), static_cast<std::size_t>(text.GetLength())));
    if (stop < 0)
        editor.ClearMarks(-1);
    else
        editor.SetMark(editor.LineOfOffset(stop), 0, true);
}
