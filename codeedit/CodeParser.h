#pragma once

// CCodeParser: the parser of the DSP code component's editor. It colours
// the editor's text as assembly or as DSP code, cuts the spans into the
// lines' runs and marks the line where the code stops parsing (flag bit 0),
// or clears the error marks when it all parses. DSP code keeps its
// colouring between changes, so that a keystroke parses only the pieces of
// the program around it and rebuilds only the lines those reach.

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
    // DSP code only: the lines a change reached are built again, the rest
    // kept. The lines must be those the last parse gave (ParseText or
    // ParseChange of the same lines, in the same language).
    bool ParseChange(CMultiLineEditor& editor, ColourSpanLines& spans, std::pair<int, int>& changed) override;

    void SetLanguage(Language language);
    Language GetLanguage() const { return m_language; }

private:
    static void MarkStop(CMultiLineEditor& editor, int stop);

    Language m_language;
    CDspColouring m_dspColouring;
    // The lines the last DSP code parse gave (null when none may be built
    // on), where each of them starts in its text, and the text's length.
    const ColourSpanLines* m_linesOf = nullptr;
    std::vector<std::size_t> m_lineStarts;
    std::size_t m_textSize = 0;
};
