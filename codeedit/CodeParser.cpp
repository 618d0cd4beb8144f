#include "codeedit/CodeParser.h"

#include "codeedit/AsmFormatter.h"
#include "codeedit/DspFormatter.h"
#include "codeedit/MultiLineEditor.h"

void CCodeParser::ParseText(CMultiLineEditor& editor, ColourSpanLines& spans)
{
    CString text;
    editor.GetText(text);
    std::vector<ColourSpan> flat;
    const int stop = m_language == kAssembly ? FormatAsmCode(text, flat) : FormatDspCode(text, flat);
    spans = BuildLineRuns(flat, std::string_view(text.GetString(), static_cast<std::size_t>(text.GetLength())));
    if (stop < 0)
        editor.ClearMarks(-1);
    else
        editor.SetMark(editor.LineOfOffset(stop), 0, true);
}
