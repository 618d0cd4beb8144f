/*
 * Splits a pen, a font or a string format into separate values that other components can pull. A
 * trigger reads the input into a cache and then triggers the outputs, whose receivers pull from
 * that cache. A pull reads the input itself only while the cache is empty, so between triggers the
 * outputs keep describing the object last read, even if the source has changed since.
 */
#include "components/gui/InstDrawingAttributes.h"

#include "engine/TextUtils.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "platform/GdiplusFont.h"

REGISTER_COMPONENT_CLASS(CInstPenAttributes, CreateComponentOf<CInstPenAttributes>);
REGISTER_COMPONENT_CLASS(CInstFontAttributes, CreateComponentOf<CInstFontAttributes>);
REGISTER_COMPONENT_CLASS(CInstStringFormatAttributes, CreateComponentOf<CInstStringFormatAttributes>);

namespace {

// Outputs 0 to 2 must exist. Callers refresh their cache first, because a receiver may pull the
// new values while its trigger is still running.
void TriggerThree(CInst& c, int id)
{
    for (int i = 0; i < 3; ++i)
        c.GetOutput(i)->Trigger(id);
}

// The words of the set bits in table order; the number when a bit outside
// the table is set.
struct BitWord {
    int bit;
    const char* word;
};

template <std::size_t N>
CString BitWords(int bits, const BitWord (&table)[N])
{
    int known = 0;
    CStringVector words;
    for (const BitWord& row : table) {
        known |= row.bit;
        if (bits & row.bit)
            words.push_back(row.word);
    }
    // A single bit outside the table gives up the words: with the font styles, 3 becomes "bold,
    // italic", but 17 holds the unlisted 16 and becomes "17".
    if (bits & ~known)
        return FormatString("%d", bits);
    CString text;
    JoinStrings(words, text, ", ", false);
    return text;
}

} // namespace

// ---- Pen ----------------------------------------------------------------------------------

CString CInstPenAttributes::DashStyleName(int style)
{
    const char* const names[] = {"dash", "dot", "dashdot", "dashdotdot"};
    // The range test guards the table index, as style 1 sits at position 0.
    return style >= 1 && style <= 4 ? CString(names[style - 1]) : CString();
}

void CInstPenAttributes::Read(int id)
{
    // Without a pen: width 1, opaque black, solid.
    m_desc = CPenDesc(GetInput(0)->GetPen(id, 1.0f), 1.0f);
}

// Fills an empty cache only, so colour, width and dash style pulled one after another describe the
// same pen.
void CInstPenAttributes::ReadOnce(int id)
{
    if (!m_desc)
        Read(id);
}

void CInstPenAttributes::L2R_TriggerId(int id, short /*index*/)
{
    Read(id);
    TriggerThree(*this, id);
}

Gdiplus::Color* CInstPenAttributes::R2L_GetColor(int id, short index)
{
    if (index != 0)
        return nullptr;
    ReadOnce(id);
    // The caller gets a pointer to this member, so a later pull overwrites the colour it points
    // to.
    m_colour.SetValue(m_desc->colour);
    return &m_colour;
}

float CInstPenAttributes::R2L_GetFloat(int id, short index)
{
    if (index != 1)
        return 0.0f;
    ReadOnce(id);
    return m_desc->width;
}

CString CInstPenAttributes::R2L_GetString(int id, short index)
{
    if (index != 2)
        return CString();
    ReadOnce(id);
    return DashStyleName(m_desc->dashStyle);
}

// ---- Font ---------------------------------------------------------------------------------

CString CInstFontAttributes::StyleWords(int style)
{
    static const BitWord kStyles[] = {{1, "bold"}, {2, "italic"}, {4, "underline"}, {8, "strike"}};
    return BitWords(style, kStyles);
}

void CInstFontAttributes::ReadOnce(int id)
{
    if (!m_desc)
        m_desc = CFontDesc(GetInput(0)->GetFont(id, 1.0f), 1.0f);
}

void CInstFontAttributes::L2R_TriggerId(int id, short /*index*/)
{
    // Reads directly, because ReadOnce would keep the font of an earlier trigger.
    m_desc = CFontDesc(GetInput(0)->GetFont(id, 1.0f), 1.0f);
    TriggerThree(*this, id);
}

float CInstFontAttributes::R2L_GetFloat(int id, short index)
{
    if (index != 1)
        return 0.0f;
    ReadOnce(id);
    return m_desc->size;
}

CString CInstFontAttributes::R2L_GetString(int id, short index)
{
    // Output 0 is the family and output 2 the style words; output 1 is the size, which is pulled
    // as a number.
    if (index != 0 && index != 2)
        return CString();
    ReadOnce(id);
    return index == 0 ? m_desc->family : StyleWords(m_desc->style);
}

// ---- String format --------------------------------------------------------------------------

CString CInstStringFormatAttributes::FlagWords(int flags)
{
    static const BitWord kFlags[] = {{0x1, "righttoleft"}, {0x2, "vertical"}, {0x1000, "nowrap"}};
    return BitWords(flags, kFlags);
}

void CInstStringFormatAttributes::ReadOnce(int id)
{
    // The alignment doubles as the mark that all three texts have been read, so it must be set in
    // the same pass as the other two.
    if (m_alignment)
        return;
    const Gdiplus::StringFormat* format = GetInput(0)->GetStringFormat(id);
    const int alignment = format ? format->GetAlignment() : 0;
    const int line = format ? format->GetLineAlignment() : 0;
    // GDI+ counts near, centre and far as 0, 1 and 2, so 2 reads as right here and as bottom for
    // the line alignment. A missing format gives left, top and no flags.
    m_alignment = alignment == 1 ? "center" : alignment == 2 ? "right" : "left";
    m_lineAlignment = line == 1 ? "center" : line == 2 ? "bottom" : "top";
    m_flags = format ? FlagWords(format->GetFormatFlags()) : CString();
}

void CInstStringFormatAttributes::L2R_TriggerId(int id, short /*index*/)
{
    // Emptying the mark is what makes ReadOnce read again.
    m_alignment.reset();
    ReadOnce(id);
    TriggerThree(*this, id);
}

CString CInstStringFormatAttributes::R2L_GetString(int id, short index)
{
    if (index > 2)
        return CString();
    ReadOnce(id);
    // Dereferencing the alignment relies on the ReadOnce call just before it.
    return index == 0 ? m_flags : index == 1 ? *m_alignment : m_lineAlignment;
}
