// One frame of a 100-component schematic's symbols (body, badged title,
// three pin labels, a group label each), shadow pass and normal pass, into
// an off-screen buffer at zoom 1 and zoom 2.5: drawn shape by shape, and
// copied from the symbols' pictures as components draw them (made in the
// first frame, kept for the next). Baseline: the same shapes and texts
// drawn with cairo and pango directly, without the drawing layer's objects.

#include "drawing/BackBuffer.h"
#include "drawing/DrawingScopes.h"
#include "model/ConnectorTypeId.h"
#include "model/RunMode.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "model/symbols/SymbolPictures.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <memory>
#include <vector>

namespace {

// Placed ten to a row, so the hundred components fill a grid of ten columns and ten rows.
constexpr int kComponents = 100;
constexpr int kColumns = 10;

const char* const kTitles[] = {"Mixer", "Filter", "Delay", "Envelope", "Gain"};
const char* const kPins[] = {"In", "Freq", "Res", "Out", "Level"};

// Builds the symbols once, before the timed loop, so that a frame's time holds drawing only and
// neither construction nor layout.
struct Schematic {
    Schematic()
    {
        SetRunMode(0);
        // Layout takes a graphics context, so a small bitmap supplies one; nothing of it is shown,
        // and both end with the constructor.
        Gdiplus::Bitmap bitmap(10, 10, Gdiplus::PixelFormat32bppPARGB);
        Gdiplus::Graphics context(&bitmap);
        for (int i = 0; i < kComponents; ++i) {
            auto symbol = std::make_unique<CPrimitiveSymbol>(900);
            symbol->SetTitle(kTitles[i % 5], i % 3 == 0);
            // The label indexes wrap at five: for i = 4 the inputs are "Level" and "In" and the
            // output is "Res".
            symbol->AddInputPin(1, ctFloat, kPins[i % 5], "hint");
            symbol->AddInputPin(2, ctFloat, kPins[(i + 1) % 5], "hint");
            symbol->AddInputGroupLabel(3, 1, "Mod");
            symbol->AddOutputPin(1, ctFloat, kPins[(i + 3) % 5], "hint");
            symbol->Layout(&context);
            symbols.push_back(std::move(symbol));
        }
    }
    // Grid units before zoom; i / kColumns is an integer division giving the row. Component 23 is
    // in column 3, row 2, at (62, 30), and the last, 99, at (182, 128), inside the 210 by 150 area
    // the buffers cover.
    PointF Position(int i) const { return PointF(2.0f + 20.0f * (i % kColumns), 2.0f + 14.0f * (i / kColumns)); }

    std::vector<std::unique_ptr<CPrimitiveSymbol>> symbols;
};

void BM_SymbolsFrame(benchmark::State& state)
{
    // Benchmark arguments are integers, so the zoom comes in tenths: 25 gives 2.5 and a buffer of
    // 525 by 375 pixels.
    const float zoom = static_cast<float>(state.range(0)) / 10;
    Schematic schematic;
    CBackBuffer buffer;
    buffer.SetSize(static_cast<int>(210 * zoom), static_cast<int>(150 * zoom));
    buffer.Recreate();
    for (auto _ : state) {
        Gdiplus::Graphics* g = buffer.GetGraphics();
        g->Clear(0xFFE0E0E0);
        const CGraphicsQualityScope quality(g, false);
        // Pass 0 draws every symbol's shadow before pass 1 draws the first symbol proper, so no
        // shadow can land on a finished neighbour.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < kComponents; ++i) {
                const PointF at = schematic.Position(i);
                schematic.symbols[i]->DrawElements(*g, zoom, at.X, at.Y, pass == 0);
            }
    }
    // Counts components, not frames: an iteration adds 100, although each component is drawn in
    // two passes.
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_SymbolsFrame)->Arg(10)->Arg(25)->Unit(benchmark::kMillisecond);

void BM_SymbolsFrameFromPictures(benchmark::State& state)
{
    const float zoom = static_cast<float>(state.range(0)) / 10;
    Schematic schematic;
    CBackBuffer buffer;
    buffer.SetSize(static_cast<int>(210 * zoom), static_cast<int>(150 * zoom));
    buffer.Recreate();
    // Pictures left by an earlier run would spare this one their making. Cleared here, each run
    // pays for them in its first frame and spreads that cost over its iterations.
    ClearSymbolPictures();
    for (auto _ : state) {
        Gdiplus::Graphics* g = buffer.GetGraphics();
        g->Clear(0xFFE0E0E0);
        const CGraphicsQualityScope quality(g, false);
        for (int i = 0; i < kComponents; ++i) {
            const PointF at = schematic.Position(i);
            // The shadow goes first, directly followed by its own symbol, rather than in a
            // separate pass over all components.
            DrawSymbolPicture(*g, *schematic.symbols[i], zoom, at.X, at.Y, true);
            DrawSymbolPicture(*g, *schematic.symbols[i], zoom, at.X, at.Y, false);
        }
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
    ClearSymbolPictures();
}
BENCHMARK(BM_SymbolsFrameFromPictures)->Arg(10)->Arg(25)->Unit(benchmark::kMillisecond);

// The baseline: rounded body and bar, tabs, texts, straight into cairo.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Without a new sub-path, the first arc would be joined by a line to whatever current point
    // the context still has.
    cairo_new_sub_path(cr);
    // The arcs run clockwise from the top right corner, y pointing down. cairo_arc links each to
    // the end of the one before, which makes the right, bottom and left edges; closing the path
    // makes the top one.
    cairo_arc(cr, x + w - r, y + r, r, -G_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, G_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, G_PI / 2, G_PI);
    cairo_arc(cr, x + r, y + r, r, G_PI, 3 * G_PI / 2);
    cairo_close_path(cr);
}

void Text(cairo_t* cr, PangoLayout* layout, const char* text, double x, double y)
{
    // The one layout is reused for all texts, and -1 means the text is null-terminated.
    pango_layout_set_text(layout, text, -1);
    // Pango puts the layout's top left corner, not the baseline, at the current point.
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
}

void BM_SymbolsFrameCairoBaseline(benchmark::State& state)
{
    const double z = static_cast<double>(state.range(0)) / 10;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(210 * z), static_cast<int>(150 * z));
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Liberation Sans");
    // An absolute size is in device units times PANGO_SCALE, independent of the screen's
    // resolution: 1.1 pixels at zoom 1, 2.75 at zoom 2.5.
    pango_font_description_set_absolute_size(font, 1.1 * z * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        cairo_paint(cr);
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < kComponents; ++i) {
                const double x = (2.0 + 20.0 * (i % kColumns)) * z, y = (2.0 + 14.0 * (i / kColumns)) * z;
                // Only the body is shifted for the shadow, by one pixel at zoom 2.5; bar, tabs and
                // texts keep their place in both passes.
                const double s = pass == 0 ? 0.4 * z : 0;
                cairo_set_source_rgba(cr, pass == 0 ? 0.5 : 0.376, pass == 0 ? 0.5 : 0.376, pass == 0 ? 0.5 : 0.376,
                                      pass == 0 ? 0.5 : 1);
                RoundRect(cr, x + s, y + s, 12 * z, 9 * z, z / 2);
                cairo_fill(cr);
                cairo_set_source_rgb(cr, 1, 1, 1);
                RoundRect(cr, x, y, 12 * z, 1.5 * z, z / 2);
                cairo_fill(cr);
                cairo_set_source_rgb(cr, 0, 0, 0);
                Text(cr, layout, kTitles[i % 5], x + 4 * z, y);
                // Tabs start at 2.2, 4.2 and 6.2 units and are 1.6 high, so the last ends at 7.8
                // within the body's 9. The radius of 0.8 is half the height, which rounds the ends
                // fully.
                for (int row = 0; row < 3; ++row) {
                    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
                    RoundRect(cr, x, y + (2.2 + 2 * row) * z, 5 * z, 1.6 * z, 0.8 * z);
                    cairo_fill(cr);
                    cairo_set_source_rgb(cr, 1, 1, 1);
                    Text(cr, layout, kPins[(i + row) % 5], x + 1.25 * z, y + (2.3 + 2 * row) * z);
                }
                cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
                // The output tab spans 7 to 12 units, ending flush with the body's right edge.
                RoundRect(cr, x + 7 * z, y + 2.2 * z, 5 * z, 1.6 * z, 0.8 * z);
                cairo_fill(cr);
                cairo_set_source_rgb(cr, 1, 1, 1);
                Text(cr, layout, kPins[(i + 3) % 5], x + 8 * z, y + 2.3 * z);
            }
        // Completes drawing that cairo may still hold back, so that it counts in this iteration.
        cairo_surface_flush(surface);
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    // The context held a reference of its own to the surface; this gives back the one from its
    // creation.
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_SymbolsFrameCairoBaseline)->Arg(10)->Arg(25)->Unit(benchmark::kMillisecond);

} // namespace
