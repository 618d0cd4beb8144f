#pragma once

// Text at a point or in a rectangle, text measuring, fonts and the names of
// the installed font families. Coordinates and sizes are pixels of the
// graphics; alignments are StringAlignment values (0 near, 1 centre, 2 far).
// Texts are CP1252 CStrings; face names are CStrings or UTF-16 (the W forms).
// A failure draws nothing (its status stays on the graphics); when the
// UTF-16 copy of a text cannot be made the functions throw CMemoryException.

#include "platform/CString.h"
#include "platform/Gdiplus.h"

#include <vector>

// The alignments are taken about the point: centre and centre put the
// middle of the text on it.
void DrawTextAt(Gdiplus::Graphics* graphics, const PointF& origin, const CString& text, const Gdiplus::Font* font,
                const Gdiplus::Color& colour, int hAlign, int vAlign);
void DrawTextAtNamedFont(Gdiplus::Graphics* graphics, const PointF& origin, const CString& text, const CString& face,
                         float size, int style, const Gdiplus::Color& colour, int hAlign, int vAlign);
void DrawTextAtNamedFontW(Gdiplus::Graphics* graphics, const PointF& origin, const CString& text, const WCHAR* face,
                          float size, int style, const Gdiplus::Color& colour, int hAlign, int vAlign);
void DrawTextInRect(Gdiplus::Graphics* graphics, const RectF& layout, const CString& text, const Gdiplus::Font* font,
                    const Gdiplus::Color& colour, int hAlign, int vAlign, bool wrap);
void DrawTextInRectNamedFontW(Gdiplus::Graphics* graphics, const RectF& layout, const CString& text, const WCHAR* face,
                              float size, int style, const Gdiplus::Color& colour, int hAlign, int vAlign, bool wrap);

// The bounding box of the text in the layout rectangle (0, 0, width, 1000),
// so texts taller than 1000 pixels measure 1000; (0, 0, 0, 0) on failure.
RectF MeasureText(Gdiplus::Graphics* graphics, const CString& text, const Gdiplus::Font* font, float layoutWidth);
RectF MeasureTextWithFamily(Gdiplus::Graphics* graphics, const CString& text, const Gdiplus::FontFamily* family,
                            float size, int style, float layoutWidth);
RectF MeasureTextWithFace(Gdiplus::Graphics* graphics, const CString& text, const WCHAR* face, float size, int style,
                          float layoutWidth);

// A font of the face in pixels, owned by the caller; null only when the object
// cannot be had. A face that is not installed gives a font that draws nothing.
Gdiplus::Font* CreateGdiplusFont(const CString& face, float size, int style);

std::vector<CString> GetInstalledFontNames();
