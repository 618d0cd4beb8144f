// qmdraw SCHEMATIC OUT.png [--zoom Z] [--module LABEL] [--margin M]:
// draws the module of a module file (what qmexample writes and qmexport
// takes: a 32-bit length of what follows the version, the 16-bit file
// version, the module's type id and its record) or the schematic module of
// a plug-in schematic stream (plain or zipped), or the first module inside
// it whose label is LABEL, as the editor shows a module's inside, into a
// PNG image just large enough for its components, links and labels.
//
// Zoom: pixels per grid unit (default 8). Margin: grid units around the
// drawing (default 2).

#include "drawing/DrawImages.h"
#include "drawing/DrawingScopes.h"
#include "engine/PluginHeader.h"
#include "engine/PluginStream.h"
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

constexpr const char* kUsage = "usage: qmdraw SCHEMATIC OUT.png [--zoom Z] [--module LABEL] [--margin M]\n";
constexpr WORD kStreamFileVersion = 160;
// The module file versions this system reads.
constexpr WORD kOldestVersion = 78;
constexpr WORD kNewestVersion = 160;
constexpr int kLargestSide = 16384; // pixels
constexpr Gdiplus::ARGB kBackground = 0xFFD8D8D8;

struct Options {
    std::string schematic;
    std::string image;
    float zoom = 8.0f;
    float margin = 2.0f;
    std::optional<std::string> module;
};

bool ParseNumber(const char* text, float& value)
{
    char* end = nullptr;
    const float parsed = std::strtof(text, &end);
    if (end == text || *end != '\0' || !(parsed > 0) || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

std::optional<Options> Parse(int argc, char** argv)
{
    Options options;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--zoom" || arg == "--margin" || arg == "--module") && i + 1 < argc) {
            const char* value = argv[++i];
            if (arg == "--module")
                options.module = value;
            else if (!ParseNumber(value, arg == "--zoom" ? options.zoom : options.margin))
                return std::nullopt;
        } else if (!arg.empty() && arg[0] != '-' && positional < 2) {
            (positional++ == 0 ? options.schematic : options.image) = arg;
        } else {
            return std::nullopt;
        }
    }
    if (positional != 2)
        return std::nullopt;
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

bool SavePng(Gdiplus::Bitmap& bitmap, const std::string& path)
{
    CLSID png;
    if (GetEncoderClsid("image/png", png) < 0)
        return false;
    const std::u16string name = Cp1252ToUtf16(Utf8ToCp1252(path));
    return bitmap.Save(name.c_str(), &png) == Gdiplus::Ok;
}

// A module file holds the length of what follows its version.
bool IsModuleFile(const std::vector<BYTE>& bytes)
{
    if (bytes.size() < 6)
        return false;
    std::int32_t length = 0;
    std::memcpy(&length, bytes.data(), sizeof length);
    return length >= 0 && static_cast<std::size_t>(length) == bytes.size() - 6;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The editor's run mode: symbols are drawn only there.
    SetRunMode(0);

    std::vector<BYTE> bytes;
    try {
        CFile file(Utf8ToCp1252(options->schematic), CFile::modeRead);
        bytes.resize(static_cast<std::size_t>(file.GetLength()));
        if (!bytes.empty() && file.Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size())
            throw CFileException(CFileException::endOfFile, 0, CString());
    } catch (const CFileException&) {
        std::fprintf(stderr, "qmdraw: cannot read %s\n", options->schematic.c_str());
        return 1;
    }

    CSynth synth;
    CBitmapTable bitmaps;
    std::unique_ptr<CInstCustom> schematic;
    try {
        synth.SetLoading(true);
        if (IsModuleFile(bytes)) {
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
        } else {
            auto stream = std::make_unique<CMemFile>();
            stream->Write(bytes.data(), static_cast<UINT>(bytes.size()));
            std::unique_ptr<CMemFile> plain = UnpackPluginStream(std::move(stream));
            ReadPluginStream(*plain, [&](CArchive& ar) {
                CPluginHeader header;
                ReadPluginHeaderRecord(ar, header);
                bitmaps.Load(ar);
                short typeId = 0;
                ar >> typeId;
                schematic = std::make_unique<CInstCustom>(0, &synth, synth.GetRootModule(), 0, 0);
                schematic->Load(ar, kStreamFileVersion);
            });
        }
        synth.InitialiseLoadedComponents();
        synth.ClearInitQueue();
        synth.SetLoading(false);
    } catch (const CArchiveException&) {
        std::fprintf(stderr, "qmdraw: %s is not a module file or schematic stream or ends early\n",
                     options->schematic.c_str());
        return 1;
    } catch (const CFileException&) {
        std::fprintf(stderr, "qmdraw: %s cannot be read\n", options->schematic.c_str());
        return 1;
    } catch (const CTextException& e) {
        std::fprintf(stderr, "qmdraw: %s: %s\n", options->schematic.c_str(), e.GetText().GetString());
        return 1;
    }

    CInstCustom* module = schematic.get();
    if (options->module) {
        module = FindModule(*schematic, Utf8ToCp1252(*options->module));
        if (!module) {
            std::fprintf(stderr, "qmdraw: no module labelled %s\n", options->module->c_str());
            return 1;
        }
    }

    const float z = options->zoom;
    RectF extent = Extent(*module);
    extent.Inflate(options->margin, options->margin);
    const double width = std::ceil(extent.Width * z), height = std::ceil(extent.Height * z);
    if (width > kLargestSide || height > kLargestSide) {
        std::fprintf(stderr, "qmdraw: the drawing would be %.0f x %.0f pixels; take a smaller zoom\n", width, height);
        return 1;
    }
    Gdiplus::Bitmap image(static_cast<int>(width), static_cast<int>(height), Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics g(&image);
    g.Clear(kBackground);
    {
        const CGraphicsQualityScope quality(&g, false);
        module->DrawContentsAt(g, z, extent.X * z, extent.Y * z, {}, {}, true, 0, false, false, false);
    }
    if (!SavePng(image, options->image)) {
        std::fprintf(stderr, "qmdraw: cannot write %s\n", options->image.c_str());
        return 1;
    }
    return 0;
}
