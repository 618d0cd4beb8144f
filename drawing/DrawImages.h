#pragma once

// Images drawn faded and greyed, and the image encoders by MIME type.

#include "platform/CString.h"
#include "platform/Gdiplus.h"

// The image at (x, y) at its own size, its alpha times opacity (at most 1)
// and its colours moved towards their grey mean by grey (0 to 1). Nothing
// for no image or an opacity of 0 or less.
void DrawImageFaded(Gdiplus::Graphics* graphics, Gdiplus::Image* image, float x, float y, float opacity, float grey);

// The index of the encoder whose MIME type is exactly mimeType (letter case
// counts), its class id copied out; -1 when there is none (clsid untouched).
int GetEncoderClsid(const CString& mimeType, CLSID& clsid);
