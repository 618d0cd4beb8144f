/*
 * Makes pens, fonts and string formats from inputs or from a property panel. A trigger rebuilds
 * the stored settings from the inputs, notifies an open panel and then triggers the output, whose
 * receivers pull the finished GDI+ object. A panel change goes the other way: it replaces the
 * settings, which hold until the next trigger reads the inputs again. The settings are saved with
 * the component, and data too old to contain them is made good by one rebuild during
 * initialisation.
 */
#include "components/gui/InstDrawingProperties.h"

#include "drawing/DrawText.h"
#include "engine/TextUtils.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/PropertyLink.h"
#include "platform/Archive.h"
#include "platform/GdiplusPen.h"

#include <algorithm>
#include <cstdlib>

REGISTER_COMPONENT_CLASS(CInstPen, CreateComponentOf<CInstPen>);
REGISTER_COMPONENT_CLASS(CInstFont, CreateComponentOf<CInstFont>);
REGISTER_COMPONENT_CLASS(CInstStringFormat, CreateComponentOf<CInstStringFormat>);

namespace {

// The property panels' module resources.
constexpr int kFontPanel = 4006, kPenPanel = 4007, kFormatPanel = 4008;

// Find gives a position, so a match at 0 counts. The search depends on case, which is why callers
// convert the text first.
bool Has(const CString& text, const char* word)
{
    return text.Find(word) >= 0;
}

} // namespace

// ---- The makers' shared part ------------------------------------------------------------

CInstDrawingProperty::CInstDrawingProperty(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                           int panelResource)
    : CInstProperty(typeId, engine, parent, x, y), m_panelResource(panelResource)
{}

void CInstDrawingProperty::L2R_TriggerId(int id, short /*index*/)
{
    // Has to come first, since both the panel and the output's receivers may pull the new settings
    // as soon as they are triggered.
    Rebuild(id);
    if (IsPropertyOpen() && GetProperty())
        GetProperty()->Trigger(NewTriggerId(), 1);
    // The id goes through OutputId so that a maker can replace it, as the font does with a fresh
    // one.
    GetOutput(0)->Trigger(OutputId(id));
}

void CInstDrawingProperty::Initialise()
{
    // Does nothing after a normal load, so the settings from the record are not overwritten by the
    // inputs.
    if (m_needsRebuild) {
        m_needsRebuild = false;
        Rebuild(NewTriggerId());
    }
}

void CInstDrawingProperty::LoadData(CArchive& ar, WORD version)
{
    // Data before this version has no record, so nothing is taken from the archive, not even the
    // base class's part. The settings come from the inputs later, in Initialise.
    if (version < kFirstRecordVersion) {
        m_needsRebuild = true;
        QueueForInit();
        return;
    }
    CInstProperty::LoadData(ar, version);
    LoadRecord(ar);
}

void CInstDrawingProperty::SaveData(CArchive& ar)
{
    // The base part goes before the record, in the order LoadData reads them.
    CInstProperty::SaveData(ar);
    SaveRecord(ar);
}

void CInstDrawingProperty::CreatePropertyGui()
{
    CreatePropertyModule(m_panelResource);
}

// ---- Pen ----------------------------------------------------------------------------------

CInstPen::CInstPen(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstDrawingProperty(typeId, engine, parent, x, y, kPenPanel)
{}

int CInstPen::DashStyleOf(const CString& text)
{
    CString lower = text;
    lower.MakeLower();
    const char* const names[][2] = {{"1", "dash"}, {"2", "dot"}, {"3", "dashdot"}, {"4", "dashdotdot"}};
    // Whole texts are compared, not parts, so "dashdot" is not mistaken for "dash". "Dot" and "2"
    // both give 2, while "5" or an unknown word gives 0, a solid line.
    for (int style = 1; style <= 4; ++style)
        if (lower == names[style - 1][0] || lower == names[style - 1][1])
            return style;
    return 0;
}

void CInstPen::Rebuild(int id)
{
    const Gdiplus::Color* colour = GetInput(0)->GetColor(id);
    m_desc.colour = colour ? colour->GetValue() : 0xFF000000;
    const float width = GetInput(1)->GetFloat(id);
    // Zero, negative and NaN widths all fail the comparison and get the thin default.
    m_desc.width = width > 0 ? width : 0.2f;
    m_desc.dashStyle = DashStyleOf(GetInput(2)->GetString(id));
}

Gdiplus::Pen* CInstPen::R2L_GetPen(int /*id*/, float scale, short /*index*/)
{
    // A new pen is made for the scale of each pull and the previous one is deleted, so a caller
    // must not hold on to the pointer past the next pull.
    m_pen.reset(m_desc.CreatePen(scale));
    return m_pen.get();
}

void CInstPen::OnPropertyChanged(int id, int /*index*/)
{
    CPropertyLink* link = GetProperty();
    if (!link)
        return;
    // A panel without a pen leaves the pen as it was.
    if (const Gdiplus::Pen* pen = link->GetPen(id, 1.0f, 0))
        m_desc = CPenDesc(pen, 1.0f);
    // Triggers the output directly. Going through L2R_TriggerId would rebuild from the inputs and
    // undo the panel's choice.
    GetOutput(0)->Trigger(id);
}

void CInstPen::LoadRecord(CArchive& ar)
{
    m_desc.Load(ar);
}

void CInstPen::SaveRecord(CArchive& ar)
{
    m_desc.Save(ar);
}

// ---- Font ---------------------------------------------------------------------------------

CInstFont::CInstFont(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstDrawingProperty(typeId, engine, parent, x, y, kFontPanel)
{}

int CInstFont::StyleOf(const CString& text)
{
    if (text.IsEmpty())
        return 0;
    // A number other than 0 is taken as the style bits themselves, so "3" and "Bold Italic" both
    // give 3. The text "0" goes on to the word search, matches nothing and still gives 0.
    if (const int number = std::atoi(text))
        return number;
    CString lower = text;
    lower.MakeLower();
    return (Has(lower, "bold") ? 1 : 0) + (Has(lower, "italic") ? 2 : 0) + (Has(lower, "underline") ? 4 : 0)
           + (Has(lower, "strike") ? 8 : 0);
}

void CInstFont::Rebuild(int id)
{
    CString candidate = GetInput(0)->GetString(id);
    // An empty name keeps the current family, and the font list is then not fetched at all.
    if (candidate.IsEmpty())
        candidate = m_desc.family;
    // The family stored is the one chosen, not the one asked for. A name that is not installed
    // therefore differs again at the next trigger, and the search is repeated, which also finds a
    // font installed in the meantime.
    if (candidate != m_desc.family) {
        const std::vector<CString> installed = GetInstalledFontNames();
        const auto isInstalled = [&](const CString& name) {
            return std::find(installed.begin(), installed.end(), name) != installed.end();
        };
        // Used when neither the name nor a fallback is installed, without being looked up itself.
        CString chosen = "Arial";
        if (isInstalled(candidate)) {
            chosen = candidate;
        } else {
            CStringVector fallbacks;
            SplitString(GetInput(3)->GetString(id), fallbacks, ",", true, false);
            // The fallbacks are tried in the order written and the first installed one wins.
            for (const CString& name : fallbacks)
                if (isInstalled(name)) {
                    chosen = name;
                    break;
                }
        }
        m_desc.family = chosen;
    }
    const float size = GetInput(1)->GetFloat(id);
    m_desc.size = size > 0 ? size : 1.0f;
    m_desc.style = StyleOf(GetInput(2)->GetString(id));
}

int CInstFont::OutputId(int /*id*/)
{
    return NewTriggerId();
}

Gdiplus::Font* CInstFont::R2L_GetFont(int /*id*/, float scale, short /*index*/)
{
    // As with the pen, each pull replaces the font handed out before.
    m_font.reset(m_desc.CreateFont(scale));
    return m_font.get();
}

void CInstFont::OnPropertyChanged(int id, int /*index*/)
{
    CPropertyLink* link = GetProperty();
    if (!link)
        return;
    m_desc = CFontDesc(link->GetFont(id, 1.0f, 0), 1.0f);
    GetOutput(0)->Trigger(id);
}

void CInstFont::LoadRecord(CArchive& ar)
{
    m_desc.Load(ar);
}

void CInstFont::SaveRecord(CArchive& ar)
{
    m_desc.Save(ar);
}

// ---- String format --------------------------------------------------------------------------

CInstStringFormat::CInstStringFormat(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstDrawingProperty(typeId, engine, parent, x, y, kFormatPanel)
{}

namespace {

// An empty text gives 0 and a number other than 0 stands as it is (true);
// otherwise the upper-cased text to search for keywords (false).
bool Numeric(const CString& text, int& number, CString& upper)
{
    number = text.IsEmpty() ? 0 : std::atoi(text);
    if (text.IsEmpty() || number != 0)
        return true;
    // Also reached by "0", which contains no keyword and so ends as 0 in the callers too.
    upper = text;
    upper.MakeUpper();
    return false;
}

} // namespace

int CInstStringFormat::FlagsOf(const CString& text)
{
    CString upper;
    int number = 0;
    if (Numeric(text, number, upper))
        return number;
    // Several keywords may combine: "RightToLeft, NoWrap" gives 0x1001.
    return (Has(upper, "RIGHTTO") ? 0x1 : 0) | (Has(upper, "VERT") ? 0x2 : 0) | (Has(upper, "NOWRAP") ? 0x1000 : 0);
}

int CInstStringFormat::AlignmentOf(const CString& text)
{
    CString upper;
    int number = 0;
    if (Numeric(text, number, upper))
        return number;
    // "CENT" covers both "center" and "centre" and is tested first, so it wins over "right" in the
    // same text. Anything unmatched, such as "left", gives 0.
    return Has(upper, "CENT") ? 1 : Has(upper, "RIGHT") || Has(upper, "FAR") ? 2 : 0;
}

int CInstStringFormat::LineAlignmentOf(const CString& text)
{
    CString upper;
    int number = 0;
    if (Numeric(text, number, upper))
        return number;
    return Has(upper, "CENT") ? 1 : Has(upper, "BOTT") || Has(upper, "DOWN") || Has(upper, "FAR") ? 2 : 0;
}

// Replaces the whole format object, so pointers handed out earlier by R2L_GetStringFormat end
// here. The settings arrive as plain numbers, already read out of whatever format they came from.
void CInstStringFormat::Make(int flags, int alignment, int lineAlignment)
{
    m_format = std::make_unique<Gdiplus::StringFormat>(0, LANG_NEUTRAL);
    m_format->SetFormatFlags(flags);
    m_format->SetAlignment(static_cast<Gdiplus::StringAlignment>(alignment));
    m_format->SetLineAlignment(static_cast<Gdiplus::StringAlignment>(lineAlignment));
}

void CInstStringFormat::Rebuild(int id)
{
    Make(FlagsOf(GetInput(0)->GetString(id)), AlignmentOf(GetInput(1)->GetString(id)),
         LineAlignmentOf(GetInput(2)->GetString(id)));
}

Gdiplus::StringFormat* CInstStringFormat::R2L_GetStringFormat(int /*id*/, short /*index*/)
{
    // Null until a rebuild, a load or a panel change has made a format. Unlike pens and fonts, the
    // same object is given out until the next Make.
    return m_format.get();
}

void CInstStringFormat::OnPropertyChanged(int id, int /*index*/)
{
    CPropertyLink* link = GetProperty();
    if (!link)
        return;
    // A panel without a format leaves the format as it was.
    if (const Gdiplus::StringFormat* format = link->GetStringFormat(id, 0))
        Make(format->GetFormatFlags(), format->GetAlignment(), format->GetLineAlignment());
    GetOutput(0)->Trigger(id);
}

void CInstStringFormat::LoadRecord(CArchive& ar)
{
    Gdiplus::INT flags = 0, alignment = 0, lineAlignment = 0;
    // Order and type must match SaveRecord, as the values carry no names in the archive.
    ar >> flags >> alignment >> lineAlignment;
    Make(flags, alignment, lineAlignment);
}

void CInstStringFormat::SaveRecord(CArchive& ar)
{
    // With no format made yet, zeros are saved, which load as a format without flags, aligned near
    // in both directions.
    const Gdiplus::INT flags = m_format ? m_format->GetFormatFlags() : 0;
    const Gdiplus::INT alignment = m_format ? m_format->GetAlignment() : 0;
    const Gdiplus::INT lineAlignment = m_format ? m_format->GetLineAlignment() : 0;
    ar << flags << alignment << lineAlignment;
}
