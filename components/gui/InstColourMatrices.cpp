#include "components/gui/InstColourMatrices.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"

#include <cctype>
#include <cstdlib>
#include <string>

REGISTER_COMPONENT_CLASS(CInstColorMatrix, CreateComponentOf<CInstColorMatrix>);
REGISTER_COMPONENT_CLASS(CInstColorMatrixSet, CreateComponentOf<CInstColorMatrixSet>);

namespace {

constexpr int kElements = 25;

// The parse buffer of every colour-matrix component (GUI thread only).
float g_buffer[kElements] = {};

// A real number at p: sign, digits with an optional fraction (a leading or
// trailing dot allowed), an optional exponent with digits. The end of the
// number, or null when there is none.
const char* ScanNumber(const char* p)
{
    if (*p == '+' || *p == '-')
        ++p;
    const char* digits = p;
    while (std::isdigit(static_cast<unsigned char>(*p)))
        ++p;
    bool any = p != digits;
    if (*p == '.') {
        ++p;
        const char* fraction = p;
        while (std::isdigit(static_cast<unsigned char>(*p)))
            ++p;
        any = any || p != fraction;
    }
    if (!any)
        return nullptr;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        const char* exponent = q;
        while (std::isdigit(static_cast<unsigned char>(*q)))
            ++q;
        // Without exponent digits the number ends before the letter, where
        // the comma is then missing.
        if (q != exponent)
            p = q;
    }
    return p;
}

const char* SkipSpace(const char* p)
{
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

} // namespace

CInstColorMatrix::CInstColorMatrix(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    for (int i = 0; i < 5; ++i)
        m_matrix.m[i][i] = 1.0f;
    QueueForInit();
}

CInstColorMatrix::Parsed CInstColorMatrix::Parse(CString text)
{
    text.TrimRight();
    if (!text.IsEmpty() && text.Right(1) != ",")
        text += ",";
    // Items: a number, then a comma; exactly 25 of them to the end.
    int count = 0;
    const char* p = SkipSpace(static_cast<LPCSTR>(text));
    bool ok = true;
    while (count < kElements) {
        const char* end = ScanNumber(p);
        if (!end) {
            ok = false;
            break;
        }
        g_buffer[count++] = static_cast<float>(std::atof(std::string(p, end).c_str()));
        p = SkipSpace(end);
        if (*p != ',') {
            ok = false;
            break;
        }
        p = SkipSpace(p + 1);
    }
    Parsed parsed;
    parsed.ok = ok && count == kElements && *p == '\0';
    for (int i = 0; i < kElements; ++i)
        parsed.numbers.m[i / 5][i % 5] = g_buffer[i];
    return parsed;
}

void CInstColorMatrix::Rebuild(const CString& text)
{
    const Parsed parsed = Parse(text);
    m_parsed = parsed.ok;
    // The flag is known before the matrix changes.
    GetOutput(1)->Trigger(NewTriggerId());
    m_matrix = parsed.numbers;
}

void CInstColorMatrix::Initialise()
{
    Rebuild(GetInput(1)->GetString(NewTriggerId()));
}

void CInstColorMatrix::L2R_TriggerId(int id, short index)
{
    if (index == 1)
        Rebuild(GetInput(1)->GetString(id));
}

Gdiplus::ColorMatrix* CInstColorMatrix::R2L_GetColorMatrix(int /*id*/, short /*index*/)
{
    m_scratch = m_matrix;
    return &m_scratch;
}

bool CInstColorMatrix::R2L_GetBoolean(int /*id*/, short index)
{
    return index == 1 && m_parsed;
}

Gdiplus::ColorMatrix* CInstColorMatrixSet::R2L_GetColorMatrix(int id, short /*index*/)
{
    Gdiplus::ColorMatrix* matrix = GetInput(0)->GetColorMatrix(id);
    if (!matrix)
        return nullptr;
    const int row = GetInput(1)->GetInt(id), column = GetInput(2)->GetInt(id);
    const float value = GetInput(3)->GetFloat(id);
    if (row >= 0 && row < 5 && column >= 0 && column < 5)
        matrix->m[row][column] = value;
    return matrix;
}
