#pragma once

// Drawing layer only: figures and regions handed to the drawing library.

#include "platform/GdiplusRegion.h"

struct _cairo;

namespace Gdiplus {

// The path as the context's current path (in its current user space).
void AddCairoPath(_cairo* cr, const GraphicsPath& path);

// A region's figure, moved as the region was, as the context's current
// path (in its current user space).
void AddCairoArea(_cairo* cr, const Region::Area& area);

// Clips the context to a region with combination steps. The region is
// painted as a mask of whole device pixels over the surface (a pixel
// belongs when its centre does), and the clip becomes the runs of covered
// pixels. base: the user-to-device offset that the region's page
// coordinates take. The context's matrix is left at the identity.
void ClipToRegionMask(_cairo* cr, const Region& region, const double base[6]);

} // namespace Gdiplus
