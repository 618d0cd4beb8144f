#pragma once

// The two interfaces around a code editor (CMultiLineEditor): the
// component that owns it and shows its text (IEmbeddedEditor), and the
// parser that colours its text (CMultiLineEditorParser).

#include "codeedit/ColourSpanList.h"

#include <utility>

class CMultiLineEditor;
class CMultiLineStateData;

class CMultiLineEditorParser {
public:
    virtual ~CMultiLineEditorParser() = default;
    // Reads the editor's text and refills spans, one list per text line.
    virtual void ParseText(CMultiLineEditor& editor, ColourSpanLines& spans) = 0;
    // Brings spans, the lines this parser gave the editor the time before,
    // up to the editor's text by rebuilding only the lines a change reached,
    // and sets changed to the lines whose runs now differ (first > second:
    // none), as a comparison of every line would. False, with spans left
    // alone, when the parser cannot tell what the change reached: the
    // editor calls ParseText then.
    virtual bool ParseChange(CMultiLineEditor& /*editor*/, ColourSpanLines& /*spans*/, std::pair<int, int>& /*changed*/)
    {
        return false;
    }
};

class IEmbeddedEditor {
public:
    virtual ~IEmbeddedEditor() = default;
    // The parser that colours the text; null leaves it uncoloured.
    virtual CMultiLineEditorParser* GetParser() = 0;
    // The zoom the editor's window draws at.
    virtual float GetZoom() = 0;
    // The text changed.
    virtual void OnEditorChange() = 0;
    // The user finished editing (the editor lost the focus): the states
    // before and after, owned by the editor, valid during the call.
    virtual void OnEditorStateChange(const CMultiLineStateData& before, const CMultiLineStateData& after) = 0;
};
