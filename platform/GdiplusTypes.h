#pragma once

// The value types and numbered enumerations of the drawing layer, under the
// names and with the numbers that the system's drawing code uses (the GDI+
// flat API's). Every drawing object records the status of its last failed
// call and drawing goes on: nothing here throws.
//
// Coordinates: a pixel (i, j) covers [i, i + 1) x [j, j + 1), so a filled
// rectangle with whole-number edges covers whole pixels exactly.

#include "platform/Geometry.h"
#include "platform/Guid.h"
#include "platform/WinTypes.h"

// Text of the drawing layer is UTF-16, as the system's code converts it.
using WCHAR = char16_t;
using CLSID = GUID;
using LANGID = WORD;
using ULONG_PTR = UINT_PTR;
inline constexpr LANGID LANG_NEUTRAL = 0;

namespace Gdiplus {

using ARGB = DWORD;
using INT = int;
using PixelFormat = INT;

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};

// Antialiasing of lines and fills. Default, HighSpeed and None draw aliased.
enum SmoothingMode {
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};

// Antialiasing of text: the two single-bit hints draw aliased text, the
// grid-fit hints fit outlines to the pixel grid.
enum TextRenderingHint {
    TextRenderingHintSystemDefault = 0,
    TextRenderingHintSingleBitPerPixelGridFit = 1,
    TextRenderingHintSingleBitPerPixel = 2,
    TextRenderingHintAntiAliasGridFit = 3,
    TextRenderingHintAntiAlias = 4,
    TextRenderingHintClearTypeGridFit = 5,
};

// How images are resampled when drawn at another size: nearest neighbour
// keeps whole pixels, the low-quality and bilinear modes blend the nearest
// four, the rest (default included) filter for quality.
enum InterpolationMode {
    InterpolationModeInvalid = -1,
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};

enum CombineMode {
    CombineModeReplace = 0,
    CombineModeIntersect = 1,
    CombineModeUnion = 2,
    CombineModeXor = 3,
    CombineModeExclude = 4,
    CombineModeComplement = 5,
};

enum Unit {
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
    UnitPoint = 3,
    UnitInch = 4,
    UnitDocument = 5,
    UnitMillimeter = 6,
};

enum FontStyle {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleBoldItalic = 3,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8,
};

enum StringAlignment {
    StringAlignmentNear = 0,
    StringAlignmentCenter = 1,
    StringAlignmentFar = 2,
};

enum StringFormatFlags {
    StringFormatFlagsDirectionRightToLeft = 0x1,
    StringFormatFlagsDirectionVertical = 0x2,
    StringFormatFlagsNoFitBlackBox = 0x4,
    StringFormatFlagsDisplayFormatControl = 0x20,
    StringFormatFlagsNoFontFallback = 0x400,
    StringFormatFlagsMeasureTrailingSpaces = 0x800,
    StringFormatFlagsNoWrap = 0x1000,
    StringFormatFlagsLineLimit = 0x2000,
    StringFormatFlagsNoClip = 0x4000,
};

// How text that does not fit its layout rectangle ends: cut, or with an
// ellipsis at its end (character, word) or in its middle (path).
enum StringTrimming {
    StringTrimmingNone = 0,
    StringTrimmingCharacter = 1,
    StringTrimmingWord = 2,
    StringTrimmingEllipsisCharacter = 3,
    StringTrimmingEllipsisWord = 4,
    StringTrimmingEllipsisPath = 5,
};

enum DashStyle {
    DashStyleSolid = 0,
    DashStyleDash = 1,
    DashStyleDot = 2,
    DashStyleDashDot = 3,
    DashStyleDashDotDot = 4,
    DashStyleCustom = 5, // the pen's own dash pattern
};

enum LineCap {
    LineCapFlat = 0,
    LineCapSquare = 1,
    LineCapRound = 2,
    LineCapTriangle = 3,
    LineCapNoAnchor = 16,
    LineCapSquareAnchor = 17,
    LineCapRoundAnchor = 18,
    LineCapDiamondAnchor = 19,
    LineCapArrowAnchor = 20, // a filled arrow head beyond the end, twice the pen wide
    LineCapCustom = 255,     // the pen's custom cap
};

// The ends of the dashes of a dashed line.
enum DashCap {
    DashCapFlat = 0,
    DashCapRound = 2,
    DashCapTriangle = 3,
};

// Where a pen's width lies: centred on the outline, or inside the shape.
enum PenAlignment {
    PenAlignmentCenter = 0,
    PenAlignmentInset = 1,
};

enum LineJoin {
    LineJoinMiter = 0,
    LineJoinBevel = 1,
    LineJoinRound = 2,
    LineJoinMiterClipped = 3,
};

// How a texture repeats outside the image: tiled, every other tile
// mirrored across the axes named, or not at all (clamp).
enum WrapMode {
    WrapModeTile = 0,
    WrapModeTileFlipX = 1,
    WrapModeTileFlipY = 2,
    WrapModeTileFlipXY = 3,
    WrapModeClamp = 4,
};

enum FillMode {
    FillModeAlternate = 0,
    FillModeWinding = 1,
};

enum MatrixOrder {
    MatrixOrderPrepend = 0,
    MatrixOrderAppend = 1,
};

enum ColorAdjustType {
    ColorAdjustTypeDefault = 0,
    ColorAdjustTypeBitmap = 1,
};

enum ColorMatrixFlags {
    ColorMatrixFlagsDefault = 0,
};

enum ImageLockMode {
    ImageLockModeRead = 1,
    ImageLockModeWrite = 2,
};

// Point types of a path's points; a figure's last point may carry the close flag.
enum PathPointType : BYTE {
    PathPointTypeStart = 0,
    PathPointTypeLine = 1,
    PathPointTypeBezier = 3,
    PathPointTypeCloseSubpath = 0x80,
};

// Turns and mirrors of an image: a quarter turn count clockwise, then,
// with FlipX, a mirror left to right.
enum RotateFlipType {
    RotateNoneFlipNone = 0,
    Rotate90FlipNone = 1,
    Rotate180FlipNone = 2,
    Rotate270FlipNone = 3,
    RotateNoneFlipX = 4,
    Rotate90FlipX = 5,
    Rotate180FlipX = 6,
    Rotate270FlipX = 7,
};

using PROPID = ULONG;
// The one image property read from files: the orientation, a short of 1 to 8.
inline constexpr PROPID PropertyTagOrientation = 0x0112;
inline constexpr WORD PropertyTagTypeShort = 3;

// An image property; value points into the buffer it was copied into.
struct PropertyItem {
    PROPID id;
    ULONG length;
    WORD type;
    void* value;
};

inline constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
inline constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
inline constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

// The status of an object's last failed call: recorded by the call, read
// and cleared by GetLastStatus. Drawing objects derive from it.
class StatusRecord {
public:
    Status GetLastStatus()
    {
        const Status status = m_lastStatus;
        m_lastStatus = Ok;
        return status;
    }

protected:
    // Answers the status; a failure stays recorded.
    Status Record(Status status) const
    {
        if (status != Ok)
            m_lastStatus = status;
        return status;
    }

private:
    mutable Status m_lastStatus = Ok;
};

// One ARGB value: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
class Color {
public:
    constexpr Color() = default;
    constexpr Color(ARGB argb) : m_argb(argb) {}
    constexpr Color(BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(255, r, g, b)) {}
    constexpr Color(BYTE a, BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(a, r, g, b)) {}

    constexpr BYTE GetA() const { return static_cast<BYTE>(m_argb >> 24); }
    constexpr BYTE GetR() const { return static_cast<BYTE>(m_argb >> 16); }
    constexpr BYTE GetG() const { return static_cast<BYTE>(m_argb >> 8); }
    constexpr BYTE GetB() const { return static_cast<BYTE>(m_argb); }
    constexpr BYTE GetAlpha() const { return GetA(); }
    constexpr BYTE GetRed() const { return GetR(); }
    constexpr BYTE GetGreen() const { return GetG(); }
    constexpr BYTE GetBlue() const { return GetB(); }
    constexpr ARGB GetValue() const { return m_argb; }
    constexpr void SetValue(ARGB argb) { m_argb = argb; }

    static constexpr ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b)
    {
        return static_cast<ARGB>(a) << 24 | static_cast<ARGB>(r) << 16 | static_cast<ARGB>(g) << 8 | b;
    }

    friend constexpr bool operator==(const Color& a, const Color& b) { return a.m_argb == b.m_argb; }

private:
    ARGB m_argb = 0xFF000000;
};

// Rows: the source red, green, blue, alpha and a constant 1; columns: the
// resulting red, green, blue, alpha and (unused) w. Values are 0 to 1.
struct ColorMatrix {
    REAL m[5][5];
};

// The pixels of a locked bitmap area, rows Stride bytes apart.
struct BitmapData {
    UINT Width = 0;
    UINT Height = 0;
    INT Stride = 0;
    Gdiplus::PixelFormat PixelFormat = 0;
    void* Scan0 = nullptr;
    UINT_PTR Reserved = 0;
};

} // namespace Gdiplus

using Gdiplus::Color;
