#pragma once

// The clipboard's image: what a paste of a bitmap reads. It is kept in the
// process; a copy goes in and a copy comes out. Once the process shows a
// window on a display, the image is also what the display's other clients
// get from its CLIPBOARD selection, as a PNG file (image/png), until
// another text or image is put there. On a display a paste reads what
// CLIPBOARD holds: the image put here, or a picture another client offers
// as image/png; a text there means no image.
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
