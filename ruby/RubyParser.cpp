/*
 * Replaces the old spans with those the component, if any, gives the editor's current text.
 */
#include "ruby/RubyParser.h"

#include "codeedit/MultiLineEditor.h"
#include "ruby/InstRubyEdit.h"

void CRubyParser::ParseText(CMultiLineEditor& editor, ColourSpanLines& spans)
{
    spans.clear();
    CString text;
    editor.GetText(text);
    if (m_component)
        m_component->PostParseText(text, spans);
}
