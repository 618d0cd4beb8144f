#pragma once

// CCodeComponentEditors: the two code editors of a DSP code component and
// the parser that colours them, behind the sound layer's IStreamCodeEditors.
// The display editor never has a window and draws into the component's
// body; the in-place editor edits in a CCodeEditorWnd over the body, which
// is made on the first open and hidden when the edit ends. Both editors
// report to this object, which passes the text's changes and the edit's end
// on to the component.
//
// Threads: the GUI thread.

#include "codeedit/CodeEditorWnd.h"
#include "codeedit/CodeParser.h"
#include "codeedit/EmbeddedEditor.h"
#include "codeedit/MultiLineEditor.h"
#include "sound/StreamCodeEditors.h"

#include <memory>

class CCodeComponentEditors : public IStreamCodeEditors, private IEmbeddedEditor {
public:
    explicit CCodeComponentEditors(IStreamCodeEditorOwner& owner);
    ~CCodeComponentEditors() override;

    void SetState(const CMultiLineStateData& state) override;
    void DrawText(Gdiplus::Graphics& g, const RECT& area, float zoom) override;
    bool HasLinesBelow() const override { return m_display.HasLinesBelow(); }
    int GetTopLine() const override { return m_display.GetTopLine(); }
    bool OpenInPlace(HWND parent, const RECT& rect, const CMultiLineStateData& state) override;
    void PressInPlace(CPoint point) override;
    bool IsInPlaceOpen() const override;

    // For tests: the two editors.
    CMultiLineEditor& GetDisplayEditor() { return m_display; }
    CMultiLineEditor& GetInPlaceEditor() { return m_inPlace; }
    CCodeEditorWnd* GetInPlaceWindow() const { return m_window.get(); }

private:
    CMultiLineEditorParser* GetParser() override;
    float GetZoom() override { return m_owner.GetEditorZoom(); }
    void OnEditorChange() override;
    void OnEditorStateChange(const CMultiLineStateData& before, const CMultiLineStateData& after) override;

    IStreamCodeEditorOwner& m_owner; // the component; outlives this
    CCodeParser m_parser;
    CMultiLineEditor m_display;
    CMultiLineEditor m_inPlace;
    std::unique_ptr<CCodeEditorWnd> m_window; // made on the first open
};
