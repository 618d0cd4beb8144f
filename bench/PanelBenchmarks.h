#pragma once

// What the panel benchmarks share: redrawing a module's panel into an
// off-screen buffer, and their baseline, the shapes drawn with cairo
// directly on a white surface of the same size. Shape i lies in column i % columns and row
// i / columns of a grid of cells dx by dy pixels, w by h pixels large; by
// i % 4 it is a filled rectangle, a filled ellipse, an outlined rectangle
// or a line, filled in (200, 40, 40) and outlined 2 pixels wide in
// (20, 20, 200).

#include "model/InstModuleGui.h"
#include "platform/GdiplusGraphics.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

// The panel of the port drawn at the zoom into a white buffer of 640 x 480
// pixels, once per iteration.
inline void RedrawPanel(benchmark::State& state, CInstModuleGui& port, float zoom)
{
    Gdiplus::Bitmap buffer(640, 480, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(&buffer);
    for (auto _ : state) {
        g.Clear(Gdiplus::Color(0xFFFFFFFF));
        port.DrawPanel(0, 0, g, zoom, nullptr, false);
    }
}

inline void DrawCairoShapes(cairo_t* cr, int count, int columns, double dx, double dy, double w, double h)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (int i = 0; i < count; ++i) {
        const double x = (i % columns) * dx, y = (i / columns) * dy;
        switch (i % 4) {
        case 0:
        case 2: cairo_rectangle(cr, x, y, w, h); break;
        case 1:
            cairo_save(cr);
            cairo_translate(cr, x + w / 2, y + h / 2);
            cairo_scale(cr, w / 2, h / 2);
            cairo_arc(cr, 0, 0, 1, 0, 6.283185307);
            cairo_restore(cr);
            break;
        default: cairo_move_to(cr, x, y); cairo_line_to(cr, x + w, y + h);
        }
        if (i % 4 < 2) {
            cairo_set_source_rgb(cr, 200 / 255.0, 40 / 255.0, 40 / 255.0);
            cairo_fill(cr);
        } else {
            cairo_set_source_rgb(cr, 20 / 255.0, 20 / 255.0, 200 / 255.0);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
    }
}

// The baseline's shapes drawn with cairo into a surface of 640 x 480
// pixels, once per iteration.
inline void RedrawCairoShapes(benchmark::State& state, int count, int columns, double dx, double dy, double w, double h)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 480);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state)
        DrawCairoShapes(cr, count, columns, dx, dy, w, h);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
