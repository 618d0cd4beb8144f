// qmdraw SCHEMATIC OUT.png [--zoom Z] [--module LABEL] [--margin M]
//        [--window WIDTHxHEIGHT --offset X,Y] [--panel]:
// draws the module of a module file (what qmexample writes and qmexport
// takes: a 32-bit length of what follows the version, the 16-bit file
// version, the module's type id and its record) or the schematic module of
// a plug-in schematic stream (plain or zipped), or the first module inside
// it whose label is LABEL, as the editor shows a module's inside, into a
// PNG image just large enough for its components, links and labels.
//
// Zoom: pixels per grid unit (default 8). Margin: grid units around the
// drawing (default 2). With --window the picture is what an editor window
// of that size shows when its top-left corner is at schematic pixel X,Y
// (default 0,0): the schematic area of 1024 x 1024 grid units on its
// background, its grid with every fifth line darker, the translucent band
// around the area, and the module's inside over them. With --panel (a
// module file only) the picture is the module's front panel as an exported
// plug-in's or program's window shows it at the zoom: the panel's area of
// the schematic view with the panel drawn over it.

#include "drawing/DrawImages.h"
#include "drawing/DrawingScopes.h"
#include "model/RunMode.h"
#include "engine/Synth.h"
#include "model/BitmapTable.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/LinkPoints.h"
#include "platform/Cp1252.h"
#include "platform/File.h"
#include "platform/Gdiplus.h"
#include "platform/TextException.h"
#include "platform/Utf16.h"
#include "tools/common/SchematicFiles.h"
#include "tools/common/ToolCommandLine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: qmdraw SCHEMATIC OUT.png [--zoom Z] [--module LABEL] [--margin M] [--window WIDTHxHEIGHT --offset X,Y]\n"
    "              [--panel]\n";
// The module file versions this system reads.
constexpr WORD kOldestVersion = 78;
constexpr WORD kNewestVersion = 160;
constexpr int kLargestSide = 16384; // pixels
constexpr Gdiplus::ARGB kBackground = 0xFFD8D8D8;
// The editor's view of a module.
constexpr Gdiplus::ARGB kAreaBackground = 0xFFD7D7D7;
constexpr Gdiplus::ARGB kGridLine = 0xFFCDCDCD;
constexpr Gdiplus::ARGB kFifthGridLine = 0xFFC0C0C0;
constexpr Gdiplus::ARGB kAreaBand = 0x32A4A4A4;
constexpr int kAreaSide = 1024; // grid units

struct Options {
    std::string schematic;
    std::string image;
    float zoom = 8.0f;
    float margin = 2.0f;
    std::optional<std::string> module;
    std::optional<std::pair<int, int>> window;
    PointF offset;
    bool panel = false;
};

std::pair<int, int> ParseSize(const std::string& text)
{
    int w = 0, h = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &end) != 2 || w < 1 || h < 1 || w > kLargestSide
        || h > kLargestSide)
        throw CUsageError("--window takes WIDTHxHEIGHT in pixels, each 1 to 16384");
    return {w, h};
}

PointF ParseOffset(const std::string& text)
{
    float x = 0, y = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%f,%f%c", &x, &y, &end) != 2)
        throw CUsageError("--offset takes X,Y in schematic pixels");
    return PointF(x, y);
}

Options Parse(const std::vector<std::string>& arguments)
{
    CToolArguments args(arguments);
    Options options;
    while (!args.Done()) {
        if (const auto zoom = args.Value("--zoom")) {
            options.zoom = ParsePositiveNumber("--zoom", *zoom);
        } else if (const auto margin = args.Value("--margin")) {
            options.margin = ParsePositiveNumber("--margin", *margin);
        } else if (const auto module = args.Value("--module")) {
            options.module = *module;
        } else if (const auto window = args.Value("--window")) {
            options.window = ParseSize(*window);
        } else if (const auto offset = args.Value("--offset")) {
            options.offset = ParseOffset(*offset);
        } else if (args.Flag("--panel")) {
            options.panel = true;
        } else {
            args.OperandInto({&options.schematic, &options.image});
        }
    }
    if (options.schematic.empty())
        throw CUsageError("the schematic to draw is missing");
    if (options.image.empty())
        throw CUsageError("the image to write is missing");
    if (options.panel && (options.module || options.window))
        throw CUsageError("--panel draws the schematic's own panel, without --module or --window");
    return options;
}

// Depth first in contents order: the first module labelled label.
CInstCustom* FindModule(CInstCustom& module, const CString& label)
{
    for (int i = 0; i < module.GetContents().GetComponentCount(); ++i) {
        CInst* component = module.GetContents().GetComponent(i);
        if (!component || !component->IsCustom())
            continue;
        auto* inner = static_cast<CInstCustom*>(component);
        if (inner->GetLabel() == label)
            return inner;
        if (CInstCustom* found = FindModule(*inner, label))
            return found;
    }
    return nullptr;
}

// What the drawing covers, in grid units: every component with its label
// above it and every bend point; an empty module covers a small square.
RectF Extent(CInstCustom& module)
{
    bool any = false;
    RectF extent;
    const auto add = [&](const RectF& r) {
        if (!any)
            extent = r;
        else
            RectF::Union(extent, extent, r);
        any = true;
    };
    for (int i = 0; i < module.GetContents().GetComponentCount(); ++i) {
        CInst* component = module.GetContents().GetComponent(i);
        if (!component)
            continue;
        const RectF r = component->GetRect(1.0f);
        add(r);
        add(component->GetLabelRect(
            PointF(static_cast<float>(component->GetX()), static_cast<float>(component->GetY()))));
        // The connector icons reach a grid unit beyond their points.
        add(RectF(r.X - 1.0f, r.Y - 1.0f, r.Width + 2.0f, r.Height + 2.0f));
    }
    for (CLink* link : module.GetContents().GetLinks()) {
        if (const CLinkPoints* points = link ? link->GetPoints() : nullptr)
            for (int i = 0; i < points->GetCount(); ++i)
                add(RectF(points->GetX(i), points->GetY(i), 0.0f, 0.0f));
    }
    return any ? extent : RectF(0, 0, 8, 8);
}

// The editor's view behind the module: the window pixel of schematic point
// p is p - offset; grid lines lie on every multiple of the zoom inside the
// area but on its own left and top edges, those of every fifth grid unit
// darker.
void DrawEditorBackground(Gdiplus::Graphics& g, int width, int height, float z, const PointF& offset)
{
    const float side = kAreaSide * z;
    const RectF area(-offset.X, -offset.Y, side, side);
    Gdiplus::SolidBrush areaFill{Gdiplus::Color(kAreaBackground)};
    g.FillRectangle(&areaFill, area);
    Gdiplus::Pen line(Gdiplus::Color(kGridLine), 1.0f);
    Gdiplus::Pen fifth(Gdiplus::Color(kFifthGridLine), 1.0f);
    RectF visible;
    if (RectF::Intersect(visible, area, RectF(0, 0, static_cast<float>(width), static_cast<float>(height)))) {
        const CClipRectScope clip(&g, visible);
        // All columns first, then the rows over them. A line at x lights
        // the pixel column x, which spans x to x + 1.
        constexpr float kPixelCentre = 0.5f;
        for (int k = 1; k <= kAreaSide; ++k)
            if (const float x = k * z - offset.X; x >= -2 && x <= width + 2)
                g.DrawLine(k % 5 == 0 ? &fifth : &line, x + kPixelCentre, visible.Y - 2, x + kPixelCentre,
                           visible.Y + visible.Height + 2);
        for (int k = 1; k <= kAreaSide; ++k)
            if (const float y = k * z - offset.Y; y >= -2 && y <= height + 2)
                g.DrawLine(k % 5 == 0 ? &fifth : &line, visible.X - 2, y + kPixelCentre, visible.X + visible.Width + 2,
                           y + kPixelCentre);
    }
    // The band just outside the area: above and below it across the
    // corners, left and right of it along its sides.
    const float band = z * 1.5f + 4;
    Gdiplus::SolidBrush bandFill{Gdiplus::Color(kAreaBand)};
    g.FillRectangle(&bandFill, RectF(area.X - band, area.Y - band, side + 2 * band, band));
    g.FillRectangle(&bandFill, RectF(area.X - band, area.Y + side, side + 2 * band, band));
    g.FillRectangle(&bandFill, RectF(area.X - band, area.Y, band, side));
    g.FillRectangle(&bandFill, RectF(area.X + side, area.Y, band, side));
}

bool SavePng(Gdiplus::Bitmap& bitmap, const std::string& path)
{
    CLSID png;
    if (GetEncoderClsid("image/png", png) < 0)
        return false;
    const std::u16string name = Cp1252ToUtf16(Utf8ToCp1252(path));
    return bitmap.Save(name.c_str(), &png) == Gdiplus::Ok;
}

// The front panel of the module file's module, as the window of an
// exported plug-in or program shows it: the engine runs outside the editor,
// the module lies in the engine's root module at the zoom, and the window's
// origin is the panel's top-left corner.
int DrawPanel(const Options& options)
{
    SetRunMode(1);
    CheckOutputFile(options.image);
    CSynth synth;
    synth.SuspendRebuilds();
    CInstCustom* module = LoadToolModuleFile(synth, options.schematic);
    if (!module->HasFrontPanelGui())
        throw CToolError(options.schematic + ": the module has no front panel");
    const float z = options.zoom;
    synth.GetRootModule()->SetZoom(z);
    const RectF area = module->GetGuiRect();
    const int width = static_cast<int>(area.Width * z), height = static_cast<int>(area.Height * z);
    if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide)
        throw CToolError("the panel would be " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    const PointF offset((static_cast<float>(module->GetX()) + area.X) * z,
                        (static_cast<float>(module->GetY()) + area.Y) * z);
    Gdiplus::Bitmap image(width, height, Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics g(&image);
    g.Clear(kBackground);
    DrawEditorBackground(g, width, height, z, offset);
    {
        const CGraphicsQualityScope quality(&g, false);
        g.TranslateTransform(-offset.X, -offset.Y);
        module->Draw(g, z, 0);
        g.TranslateTransform(offset.X, offset.Y);
    }
    if (!SavePng(image, options.image))
        throw CToolError("cannot write " + options.image);
    synth.SetClosing(true);
    return 0;
}

int Draw(const std::vector<std::string>& arguments)
{
    const Options options = Parse(arguments);
    if (options.panel)
        return DrawPanel(options);
    // The editor's run mode: symbols are drawn only there.
    SetRunMode(0);

    const std::string bytes = ReadInputFile(options.schematic);
    CheckOutputFile(options.image);

    CSynth synth;
    CBitmapTable& bitmaps = *synth.GetBitmapTable(); // the schematic's images, where its components look
    std::unique_ptr<CInstCustom> schematic;
    if (!IsModuleFile(bytes)) {
        schematic = LoadSchematicStream(synth, bitmaps, bytes, options.schematic);
    } else {
        try {
            synth.SetLoading(true);
            CMemFile file;
            file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
            file.SeekToBegin();
            CArchive ar(&file, CArchive::load);
            int length = 0;
            WORD version = 0;
            short typeId = 0;
            ar >> length >> version >> typeId;
            if (version < kOldestVersion || version > kNewestVersion)
                throw CTextException(CString("file version ") + std::to_string(version).c_str() + " is not read");
            schematic = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, synth.GetRootModule(), 0, 0);
            schematic->Load(ar, version);
            synth.InitialiseLoadedComponents();
            synth.ClearInitQueue();
            synth.SetLoading(false);
        } catch (const CArchiveException&) {
            throw CToolError(options.schematic + " is not a module file or schematic stream or ends early");
        } catch (const CTextException& e) {
            throw CToolError(options.schematic + ": " + e.GetText().GetString());
        }
    }

    CInstCustom* module = schematic.get();
    if (options.module) {
        module = FindModule(*schematic, Utf8ToCp1252(*options.module));
        if (!module)
            throw CToolError("no module labelled " + *options.module);
    }

    const float z = options.zoom;
    if (options.window) {
        const auto [width, height] = *options.window;
        Gdiplus::Bitmap image(width, height, Gdiplus::PixelFormat32bppPARGB);
        Gdiplus::Graphics g(&image);
        g.Clear(kBackground);
        DrawEditorBackground(g, width, height, z, options.offset);
        {
            const CGraphicsQualityScope quality(&g, false);
            module->DrawContentsAt(g, z, options.offset.X, options.offset.Y, {}, {}, true, 0, false, false, false);
        }
        if (!SavePng(image, options.image))
            throw CToolError("cannot write " + options.image);
        return 0;
    }
    RectF extent = Extent(*module);
    extent.Inflate(options.margin, options.margin);
    const double width = std::ceil(extent.Width * z), height = std::ceil(extent.Height * z);
    if (width > kLargestSide || height > kLargestSide) {
        char text[96];
        std::snprintf(text, sizeof text, "the drawing would be %.0f x %.0f pixels; take a smaller zoom", width, height);
        throw CToolError(text);
    }
    Gdiplus::Bitmap image(static_cast<int>(width), static_cast<int>(height), Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics g(&image);
    g.Clear(kBackground);
    {
        const CGraphicsQualityScope quality(&g, false);
        module->DrawContentsAt(g, z, extent.X * z, extent.Y * z, {}, {}, true, 0, false, false, false);
    }
    if (!SavePng(image, options.image))
        throw CToolError("cannot write " + options.image);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return RunTool("qmdraw", kUsage, argc, argv, Draw);
}
