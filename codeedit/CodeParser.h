#pragma once

// CCodeParser: the parser of the DSP code component's editor. It colours
// the editor's text as assembly or as DSP code, cuts the spans into the
// lines' runs and marks the line where the code stops parsing (flag bit 0),
// or clears the error marks when it all parses. DSP code keeps its
// colouring between changes, so that a keystroke parses only the pieces of
// the program around it.

#include "codeedit/DspColouring.h"
#include "codeedit/EmbeddedEditor.h"

class CCodeParser : public CMultiLineEditorParser {
public:
    enum Language {
        kAssembly = 0,
        kDspCode = 1,
    };

    explicit CCodeParser(Language language) : m_language(language) {}

    void ParseText(CMultiLineEditor& editor, ColourSpanLines& spans) override;

    void SetLanguage(Language language) { m_language = language; }
    Language GetLanguage() const { return m_language; }

private:
    Language m_language;
    CDspColouring m_dspColouring;
};
