#pragma once

// The clipboard's image: what a paste of a bitmap reads. It is kept in the
// process; a copy goes in and a copy comes out.
//
// Threads: the GUI thread.

#include "platform/GdiplusImage.h"

#include <memory>

namespace qm {

// Null clears the image.
void SetClipboardImage(const Gdiplus::Bitmap* image);
// A copy of the image in 32-bit ARGB, or null when the clipboard holds none.
std::unique_ptr<Gdiplus::Bitmap> GetClipboardImage();

} // namespace qm
