#pragma once

// Images kept inside a schematic and written to files, as the bitmap
// components and bitmap arrays store them.
//
// Format keywords: "bmp", "jpeg", "gif", "tiff" and "png", compared exactly
// (letter case counts); any other text means "png". The encoder is the one
// whose MIME type is "image/" and the keyword.
//
// Stored image record: a present byte; when it is not 0, an i32 byte count
// and that many bytes of an encoded image file.

#include "platform/Archive.h"
#include "platform/Gdiplus.h"

#include <memory>
#include <vector>

namespace gui {

// The encoder's class id for the keyword; false when no encoder writes it.
bool EncoderForKeyword(const CString& keyword, CLSID& clsid);

// The bitmap encoded in the keyword's format; empty when that fails.
std::vector<BYTE> EncodeImage(Gdiplus::Bitmap& bitmap, const CString& keyword);

// Decodes an image file's bytes; the bitmap has no pixels when they are
// not an image.
std::unique_ptr<Gdiplus::Bitmap> DecodeImage(const std::vector<BYTE>& bytes);

// Absent (0) without a bitmap or for the keyword "none"; a failed encoding
// stores a byte count of 0.
void SaveImageRecord(CArchive& ar, Gdiplus::Bitmap* bitmap, const CString& keyword);
// Null for an absent record or a byte count of 0 or less.
std::unique_ptr<Gdiplus::Bitmap> LoadImageRecord(CArchive& ar);

// A copy of the whole bitmap in 32-bit premultiplied ARGB; null without one.
std::unique_ptr<Gdiplus::Bitmap> DrawingCopy(const Gdiplus::Bitmap* bitmap);

} // namespace gui
