#include "platform/GdiplusTextEngine.h"
#include "platform/ThreadLocal.h"

#include "platform/ModuleFile.h"
#include "platform/Utf16.h"

#include <dlfcn.h>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace Gdiplus {

namespace {

// Strings laid out at once per thread before the least recently used half
// is dropped; a schematic's symbols at one zoom need a few hundred.
constexpr std::size_t kCachedLayouts = 4096;

// Pango's libraries register their types with GLib, which keeps the names
// (in the libraries' own memory) for the process's life: unloading them
// with the last plug-in that used them left GLib with dangling names, and
// the next load crashed. They stay loaded from their first use on.
PangoFontMap* NewPinnedFontMap()
{
    static const bool pinned = [] {
        PinModuleOf(reinterpret_cast<const void*>(&pango_cairo_font_map_new));
        PinModuleOf(reinterpret_cast<const void*>(&pango_font_map_create_context));
        // The font map's base classes live in pangoft2, which is not linked directly.
        PinModuleOf(dlsym(RTLD_DEFAULT, "pango_fc_font_map_get_type"));
        return true;
    }();
    (void)pinned;
    return pango_cairo_font_map_new();
}

class ThreadTextEngine {
public:
    ThreadTextEngine() : m_fontMap(NewPinnedFontMap())
    {
        for (int antialias = 0; antialias < 2; ++antialias) {
            m_contexts[antialias] = pango_font_map_create_context(m_fontMap);
            cairo_font_options_t* options = cairo_font_options_create();
            cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
            // Unhinted outlines and metrics: text measures the same at every
            // size, so a layout measured at one zoom fits at every other.
            cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
            cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
            pango_cairo_context_set_font_options(m_contexts[antialias], options);
            pango_context_set_round_glyph_positions(m_contexts[antialias], FALSE);
            cairo_font_options_destroy(options);
        }
    }

    ~ThreadTextEngine()
    {
        for (auto& [key, entry] : m_layouts)
            Free(entry.text);
        for (PangoContext* context : m_contexts)
            g_object_unref(context);
        g_object_unref(m_fontMap);
    }

    ThreadTextEngine(const ThreadTextEngine&) = delete;
    ThreadTextEngine& operator=(const ThreadTextEngine&) = delete;

    const std::vector<std::string>& Families()
    {
        if (!m_familiesListed) {
            // The families of the installed font files; the text library's
            // own list adds generic names ("Sans", "Monospace") that are no
            // installed family.
            FcPattern* pattern = FcPatternCreate();
            FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
            FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
            for (int i = 0; fonts && i < fonts->nfont; ++i) {
                FcChar8* family = nullptr;
                if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
                    m_families.emplace_back(reinterpret_cast<const char*>(family));
            }
            if (fonts)
                FcFontSetDestroy(fonts);
            FcObjectSetDestroy(objects);
            FcPatternDestroy(pattern);
            std::sort(m_families.begin(), m_families.end());
            m_families.erase(std::unique(m_families.begin(), m_families.end()), m_families.end());
            m_familiesListed = true;
        }
        return m_families;
    }

    std::unordered_map<std::string, std::string>& Resolved() { return m_resolved; }

    // wrapWidth and height in the text library's units, -1 for none; an
    // ellipsis mode other than none ellipsizes what does not fit them.
    // flags: the format's no-font-fallback and display-format-control bits.
    const CachedText* Layout(const std::string& utf8, const Font& font, int alignment, int wrapWidth, bool antialias,
                             PangoEllipsizeMode ellipsis, int height, int flags)
    {
        const float size = font.PixelSize();
        std::string key;
        key.reserve(utf8.size() + 64);
        key.append(font.ResolvedFamily());
        key.push_back('\0');
        key.append(reinterpret_cast<const char*>(&size), sizeof size);
        const int numbers[] = {font.GetStyle(), alignment, wrapWidth, antialias, ellipsis, height, flags};
        key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
        key.append(utf8);

        const auto found = m_layouts.find(key);
        if (found != m_layouts.end()) {
            found->second.lastUse = ++m_clock;
            return &found->second.text;
        }
        if (m_layouts.size() >= kCachedLayouts)
            DropOldest();

        PangoLayout* layout = pango_layout_new(m_contexts[antialias ? 1 : 0]);
        PangoFontDescription* description = pango_font_description_new();
        pango_font_description_set_family(description, font.ResolvedFamily().c_str());
        pango_font_description_set_absolute_size(description, static_cast<double>(size) * PANGO_SCALE);
        pango_font_description_set_weight(description,
                                          font.GetStyle() & FontStyleBold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(description,
                                         font.GetStyle() & FontStyleItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        const bool styled = (font.GetStyle() & (FontStyleUnderline | FontStyleStrikeout)) != 0;
        if (styled || flags) {
            PangoAttrList* attributes = pango_attr_list_new();
            if (font.GetStyle() & FontStyleUnderline)
                pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            if (font.GetStyle() & FontStyleStrikeout)
                pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
            // Characters the font lacks show as boxes, not in another font.
            if (flags & StringFormatFlagsNoFontFallback)
                pango_attr_list_insert(attributes, pango_attr_fallback_new(FALSE));
            // Invisible format characters (marks, joiners) show as boxes.
            if (flags & StringFormatFlagsDisplayFormatControl)
                pango_attr_list_insert(attributes, pango_attr_show_new(PANGO_SHOW_IGNORABLES));
            pango_layout_set_attributes(layout, attributes);
            pango_attr_list_unref(attributes);
        }
        pango_layout_set_alignment(layout, alignment == StringAlignmentCenter ? PANGO_ALIGN_CENTER
                                           : alignment == StringAlignmentFar  ? PANGO_ALIGN_RIGHT
                                                                              : PANGO_ALIGN_LEFT);
        if (wrapWidth > 0) {
            pango_layout_set_width(layout, wrapWidth);
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        }
        if (ellipsis != PANGO_ELLIPSIZE_NONE) {
            pango_layout_set_ellipsize(layout, ellipsis);
            pango_layout_set_height(layout, height);
        }
        pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
        CachedText text;
        text.layout = layout;
        Entry& entry = m_layouts.emplace(std::move(key), Entry{std::move(text), ++m_clock}).first->second;
        Describe(entry.text, !styled && !(flags & StringFormatFlagsDisplayFormatControl));
        return &entry.text;
    }

private:
    struct Entry {
        CachedText text;
        unsigned long long lastUse;
    };

    static void Free(CachedText& text)
    {
        for (GlyphRun& run : text.runs)
            cairo_scaled_font_destroy(run.font);
        g_object_unref(text.layout);
    }

    // The extents, and the glyph runs when they draw the same as the layout.
    static void Describe(CachedText& text, bool plainStyle)
    {
        PangoRectangle ink, logical;
        pango_layout_get_extents(text.layout, &ink, &logical);
        const auto px = [](int units) { return static_cast<double>(units) / PANGO_SCALE; };
        text.inkX = px(ink.x);
        text.inkY = px(ink.y);
        text.inkWidth = px(ink.width);
        text.inkHeight = px(ink.height);
        text.x = px(logical.x);
        text.y = px(logical.y);
        text.width = px(logical.width);
        text.height = px(logical.height);

        bool plain = plainStyle;
        PangoLayoutIter* iter = pango_layout_get_iter(text.layout);
        do {
            PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
            if (!run || !plain)
                continue;
            PangoRectangle runLogical;
            pango_layout_iter_get_run_extents(iter, nullptr, &runLogical);
            const double baseline = px(pango_layout_iter_get_baseline(iter));
            GlyphRun glyphs{pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font)), {}};
            if (!glyphs.font) {
                plain = false;
                continue;
            }
            cairo_scaled_font_reference(glyphs.font);
            int x = runLogical.x;
            for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
                const PangoGlyphInfo& g = run->glyphs->glyphs[i];
                if (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG)
                    plain = false;
                if (g.glyph != PANGO_GLYPH_EMPTY && !(g.glyph & PANGO_GLYPH_UNKNOWN_FLAG))
                    glyphs.glyphs.push_back({g.glyph, px(x + g.geometry.x_offset), baseline + px(g.geometry.y_offset)});
                x += g.geometry.width;
            }
            text.runs.push_back(std::move(glyphs));
        } while (pango_layout_iter_next_run(iter));
        pango_layout_iter_free(iter);
        text.glyphsOnly = plain;
    }

    void DropOldest()
    {
        std::vector<unsigned long long> uses;
        uses.reserve(m_layouts.size());
        for (const auto& [key, entry] : m_layouts)
            uses.push_back(entry.lastUse);
        std::nth_element(uses.begin(), uses.begin() + uses.size() / 2, uses.end());
        const unsigned long long median = uses[uses.size() / 2];
        for (auto it = m_layouts.begin(); it != m_layouts.end();) {
            if (it->second.lastUse <= median) {
                Free(it->second.text);
                it = m_layouts.erase(it);
            } else {
                ++it;
            }
        }
    }

    PangoFontMap* m_fontMap;
    PangoContext* m_contexts[2] = {};
    std::unordered_map<std::string, Entry> m_layouts;
    unsigned long long m_clock = 0;
    std::vector<std::string> m_families;
    bool m_familiesListed = false;
    std::unordered_map<std::string, std::string> m_resolved;
};

CThreadLocal<ThreadTextEngine> g_engine;

ThreadTextEngine& Engine()
{
    return g_engine.Get();
}

// Faces that the system's drawing names, with their metric-compatible
// substitutes on machines without them.
struct SubstituteRow {
    const char* face;
    const char* substitute;
};

constexpr SubstituteRow kSubstitutes[] = {
    {"arial", "Liberation Sans"},
    {"times new roman", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
    {"tahoma", "DejaVu Sans"}, // near in width, not metric-compatible
};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// The installed family that a name asks for, or empty.
std::string ResolveFamily(const std::string& name)
{
    const std::vector<std::string>& families = InstalledFamilyNames();
    const auto installed = [&](const std::string& wanted) {
        const std::string lower = Lower(wanted);
        for (const std::string& family : families)
            if (Lower(family) == lower)
                return family;
        return std::string();
    };
    std::string found = installed(name);
    if (!found.empty())
        return found;
    for (const SubstituteRow& row : kSubstitutes)
        if (Lower(name) == row.face)
            return installed(row.substitute);
    return {};
}

// The text without the spaces at the end of each of its lines: measures
// and alignment leave them out unless the format counts them.
std::u16string WithoutTrailingSpaces(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t spaces = 0;
    for (char16_t c : text) {
        if (c == u' ') {
            ++spaces;
            continue;
        }
        if (c != u'\n' && c != u'\r')
            out.append(spaces, u' ');
        spaces = 0;
        out.push_back(c);
    }
    return out;
}

// Where a box of the size starts in a span that begins at start and is
// length long; a span of length zero aligns about start.
double AlignIn(double start, double length, double size, int alignment)
{
    if (length > 0) {
        if (alignment == StringAlignmentCenter)
            return start + (length - size) / 2;
        return alignment == StringAlignmentFar ? start + length - size : start;
    }
    if (alignment == StringAlignmentCenter)
        return start - size / 2;
    return alignment == StringAlignmentFar ? start - size : start;
}

} // namespace

const std::vector<std::string>& InstalledFamilyNames()
{
    return Engine().Families();
}

const std::string& ResolvedFamilyName(const std::string& name)
{
    auto& resolved = Engine().Resolved();
    const auto found = resolved.find(name);
    if (found != resolved.end())
        return found->second;
    return resolved.emplace(name, ResolveFamily(name)).first->second;
}

bool PlaceText(std::u16string_view text, const Font& font, const RectF& layoutRect, const StringFormat* format,
               bool antialias, TextPlacement& placement)
{
    const StringFormat defaults;
    const StringFormat& f = format ? *format : defaults;
    if (text.empty()) {
        // Nothing to lay out: an empty box at the layout rectangle's corner.
        placement = TextPlacement();
        placement.box = RectF(layoutRect.X, layoutRect.Y, 0, 0);
        return true;
    }
    const double pad = font.PixelSize() / 6.0;
    const bool wraps = layoutRect.Width > 0 && !(f.GetFormatFlags() & StringFormatFlagsNoWrap);
    const int fitWidth = std::max(1, static_cast<int>((layoutRect.Width - 2 * pad) * PANGO_SCALE));
    int wrapWidth = wraps ? fitWidth : -1;
    // Right to left: the near side is the right one.
    int alignment = f.GetAlignment();
    if ((f.GetFormatFlags() & StringFormatFlagsDirectionRightToLeft) && alignment != StringAlignmentCenter)
        alignment = alignment == StringAlignmentNear ? StringAlignmentFar : StringAlignmentNear;
    // An ellipsis ends a line that does not fit the width, or, when the text
    // wraps, the last line that fits the height.
    PangoEllipsizeMode ellipsis = PANGO_ELLIPSIZE_NONE;
    int height = -1;
    const StringTrimming trimming = f.GetTrimming();
    const bool ellipsisTrim = trimming == StringTrimmingEllipsisCharacter || trimming == StringTrimmingEllipsisWord
                              || trimming == StringTrimmingEllipsisPath;
    if (ellipsisTrim && layoutRect.Width > 0 && (!wraps || layoutRect.Height > 0)) {
        ellipsis = trimming == StringTrimmingEllipsisPath ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END;
        wrapWidth = fitWidth;
        if (wraps)
            height = static_cast<int>(layoutRect.Height * PANGO_SCALE);
    }

    const int layoutFlags =
        f.GetFormatFlags() & (StringFormatFlagsNoFontFallback | StringFormatFlagsDisplayFormatControl);
    const bool trailingSpaces = (f.GetFormatFlags() & StringFormatFlagsMeasureTrailingSpaces) != 0;
    const CachedText* laid =
        Engine().Layout(Utf16ToUtf8(trailingSpaces ? std::u16string(text) : WithoutTrailingSpaces(text)), font,
                        alignment, wrapWidth, antialias, ellipsis, height, layoutFlags);
    if (!laid)
        return false;
    const double lx = laid->x, ly = laid->y, lw = laid->width, lh = laid->height;

    double originX, boxX;
    if (wrapWidth > 0) {
        originX = layoutRect.X + pad;
        boxX = originX + lx - pad;
    } else {
        boxX = AlignIn(layoutRect.X, layoutRect.Width, lw + 2 * pad, alignment);
        originX = boxX + pad - lx;
    }
    // Glyphs that reach out of the layout rectangle are moved back into it
    // where they fit, unless the format lets them overhang.
    if (layoutRect.Width > 0 && !(f.GetFormatFlags() & StringFormatFlagsNoFitBlackBox)
        && laid->inkWidth <= layoutRect.Width) {
        const double inkLeft = originX + laid->inkX, inkRight = inkLeft + laid->inkWidth;
        const double shift = inkLeft < layoutRect.X                       ? layoutRect.X - inkLeft
                             : inkRight > layoutRect.X + layoutRect.Width ? layoutRect.X + layoutRect.Width - inkRight
                                                                          : 0.0;
        originX += shift;
        boxX += shift;
    }
    const double boxY = AlignIn(layoutRect.Y, layoutRect.Height, lh, f.GetLineAlignment());

    placement.text = laid;
    placement.origin = PointF(static_cast<REAL>(originX), static_cast<REAL>(boxY - ly));
    placement.box =
        RectF(static_cast<REAL>(boxX), static_cast<REAL>(boxY), static_cast<REAL>(lw + 2 * pad), static_cast<REAL>(lh));
    placement.clip = layoutRect.Width > 0 && layoutRect.Height > 0 && !(f.GetFormatFlags() & StringFormatFlagsNoClip);
    placement.clipRect = layoutRect;
    return true;
}

} // namespace Gdiplus
