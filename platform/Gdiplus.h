#pragma once

// The drawing layer, as the system's drawing code includes it.

#include "platform/GdiplusFont.h"
#include "platform/GdiplusGraphics.h"
#include "platform/GdiplusImage.h"
#include "platform/GdiplusImageAttributes.h"
#include "platform/GdiplusMatrix.h"
#include "platform/GdiplusPath.h"
#include "platform/GdiplusPen.h"
#include "platform/GdiplusRegion.h"
#include "platform/GdiplusStartup.h"
#include "platform/GdiplusTypes.h"
