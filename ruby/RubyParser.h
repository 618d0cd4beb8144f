#pragma once

// CRubyParser: the colourer of a Ruby component's code editors. The
// component's own Ruby code colours the text: its parse method gets the
// editor's text and a LineFormat over the line colourings, which the
// editor then draws (the default parse colours nothing).
//
// Threads: the GUI thread; colouring posts to the Ruby thread and waits.

#include "codeedit/ColourSpanList.h"
#include "codeedit/EmbeddedEditor.h"

class CInstRubyEdit;

class CRubyParser : public CMultiLineEditorParser {
public:
    explicit CRubyParser(CInstRubyEdit* component) : m_component(component) {}

    void ParseText(CMultiLineEditor& editor, ColourSpanLines& spans) override;

private:
    CInstRubyEdit* m_component; // the owner; may be null (then nothing is coloured)
};
