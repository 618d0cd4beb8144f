#pragma once

// CMultiLineEditor: the code editor that the code components show their
// text in. Over the editing of CCrystalEditView it keeps the text buffer,
// the colour spans of every line (filled by the owner's parser on
// Reparse), and draws: a margin with line numbers and line markers (from
// the lines' flags), then each line's text in the colours of its spans,
// the selection and the caret.
//
// An owner keeps two: one that edits in place (its view gets a size and
// the keyboard, SetFocus reports the edit's states) and one without a
// window that DrawWindowless draws into the component's body.
//
// GUI thread only.

#include "codeedit/ColourSpanList.h"
#include "codeedit/CrystalEditView.h"
#include "codeedit/CrystalTextBuffer.h"
#include "codeedit/EmbeddedEditor.h"
#include "model/StateData.h"
#include "platform/Gdiplus.h"
#include "platform/Wnd.h"

#include <memory>
#include <utility>

class CMultiLineEditor : public CCrystalEditView, private CCrystalTextBuffer::IListener {
public:
    // Flag bits of a line and what they show.
    static constexpr DWORD kErrorMarks = 0x000000FF;
    static constexpr DWORD kWarningMarks = 0x0000FF00;
    static constexpr DWORD kInfoMarks = 0x001F0000;

    explicit CMultiLineEditor(IEmbeddedEditor* owner);
    ~CMultiLineEditor() override;

    CCrystalTextBuffer* LocateTextBuffer() const override { return m_buffer.get(); }

    // Draws the text into area (in the world coordinates of graphics, whose
    // transform it goes through like any drawing) at zoom; nothing when the
    // editor edits in a window.
    void DrawWindowless(Gdiplus::Graphics* graphics, const RECT& area, float zoom);
    // The editor's window (borrowed, may be null in tests): it paints with
    // Paint into its client area of width x height at the owner's zoom.
    void CreateInPlace(int width, int height, CWnd* window = nullptr);
    void DestroyInPlace();
    bool HasWindow() const { return m_hasWindow; }
    void Paint(Gdiplus::Graphics* graphics);

    // Replaces the whole text; resets undo; neither tells the owner nor
    // recolours.
    void SetText(const CString& text);
    void GetText(CString& text) const;
    void SetState(const CMultiLineStateData& state);
    void GetState(CMultiLineStateData& state) const;
    // Recolours through the owner's parser; only the lines whose runs
    // changed are drawn again.
    void Reparse();
    // The lines the last Reparse changed the runs of (first > second: none).
    std::pair<int, int> GetRecolouredLines() const { return m_recoloured; }
    const ColourSpanLines& GetLineSpans() const { return m_lineSpans; }

    // Focus: gaining it takes a snapshot, losing it reports the snapshot
    // and the state now to the owner (not while the view's own find dialog
    // has it).
    // Back from the view's own find or replace box, the snapshot stays:
    // what was changed there is reported with the next loss of focus.
    void OnSetFocus(bool fromFindDialog = false);
    void OnKillFocus(bool toFindDialog = false);

    // Whether lines follow below the last one shown.
    bool HasLinesBelow() const;

    // For parsers: the line of a character offset of GetText's text (each
    // line counts its length + 2), -1 past the end; line flags.
    int LineOfOffset(int offset) const;
    void SetMark(int line, int bit, bool moveFromOtherLines);
    void ClearMarks(int bit);

    int GetMarginWidth() const override;
    bool IsMarginShown() const { return m_marginShown; }
    // The colours the editor draws with, by index; any other index is red.
    static COLORREF GetColour(int index);

protected:
    void OnEditOperation(int action) override;
    void OnUndoRedo() override;
    void InvalidateLines(int first) override;

private:
    void OnTextChanged(int firstLine) override;
    void InvalidateLineRange(int first, int last);
    // Sets the font's cell height and measures the line metrics with it.
    void SetFont(Gdiplus::Graphics* graphics, int cellHeight);
    void PaintLines(Gdiplus::Graphics* graphics, const RECT& area);
    void DrawMargin(Gdiplus::Graphics* graphics, RECT r, int line);
    void DrawLineText(Gdiplus::Graphics* graphics, const RECT& r, int line);
    // Draws text[first..last] from screen column pen on; false once the run
    // went past the right edge (nothing further on the line shows).
    bool DrawRun(Gdiplus::Graphics* graphics, const RECT& r, const std::string& text, int first, int last,
                 COLORREF colour, int& pen, int line);
    COLORREF LineBackground(int line) const;
    int MarginDigits() const;
    // Where to draw text that is to begin at x.
    float TextOrigin(int x) const;

    IEmbeddedEditor* m_owner; // borrowed, never null
    std::unique_ptr<CCrystalTextBuffer> m_buffer;
    ColourSpanLines m_lineSpans;
    CMultiLineStateData m_snapshot;
    bool m_linesBelow = false;
    bool m_hasWindow = false;
    CWnd* m_window = nullptr; // borrowed, while it edits in place
    bool m_marginShown = true;
    int m_cellHeight = 0;
    std::unique_ptr<Gdiplus::Font> m_font;
    std::pair<int, int> m_recoloured{0, -1};
};
