#pragma once

// IStreamCodeEditors: the code editors of one DSP code component as the
// component sees them. The editing and colouring of code live above the
// sound layer (codeedit/), which registers the maker when the library
// loads; a program built without them gets no editors, and its code
// components draw their body without text and open no editor.
//
// The editors are two: a display editor that draws the text into the
// component's body, and an in-place editor that becomes a child window of
// the schematic window while the user edits the text.
//
// Threads: the GUI thread.

#include "platform/Geometry.h"
#include "platform/Handles.h"

#include <memory>

namespace Gdiplus {
class Graphics;
}
class CMultiLineStateData;

// What the editors ask of the component that owns them.
class IStreamCodeEditorOwner {
public:
    // The language the text is coloured in: 0 assembly, 1 DSP code.
    virtual int GetCodeLanguage() const = 0;
    // The zoom the in-place editor draws at.
    virtual float GetEditorZoom() = 0;
    // The text in the in-place editor changed; now is the editor's state.
    virtual void OnEditorTextChange(const CMultiLineStateData& now) = 0;
    // The in-place edit ended (the editor lost the focus): the states before
    // and after, valid during the call. The display editor already shows
    // after, and the in-place window is hidden.
    virtual void OnEditorStateChange(const CMultiLineStateData& before, const CMultiLineStateData& after) = 0;

protected:
    ~IStreamCodeEditorOwner() = default;
};

class IStreamCodeEditors {
public:
    virtual ~IStreamCodeEditors() = default;

    // Both editors take the state and colour their text again.
    virtual void SetState(const CMultiLineStateData& state) = 0;
    // Draws the display editor's text into area (device pixels of g) at zoom.
    virtual void DrawText(Gdiplus::Graphics& g, const RECT& area, float zoom) = 0;
    // Whether lines follow below what the display editor last drew.
    virtual bool HasLinesBelow() const = 0;
    virtual int GetTopLine() const = 0;

    // Opens the in-place editor as a child of parent over rect (in the
    // parent's client pixels) with the state, coloured and focused; when it
    // is open already it is only moved there.
    virtual bool OpenInPlace(HWND parent, const RECT& rect, const CMultiLineStateData& state) = 0;
    // A left-button press at point (pixels from the editor's top left).
    virtual void PressInPlace(CPoint point) = 0;
    virtual bool IsInPlaceOpen() const = 0;
};

using StreamCodeEditorsMaker = std::unique_ptr<IStreamCodeEditors> (*)(IStreamCodeEditorOwner& owner);

void SetStreamCodeEditorsMaker(StreamCodeEditorsMaker maker);
// New editors for owner (borrowed; it outlives them); null without a maker.
std::unique_ptr<IStreamCodeEditors> MakeStreamCodeEditors(IStreamCodeEditorOwner& owner);
