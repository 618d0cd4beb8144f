/*
 * Turns input triggers into calls on a character display. The size input sets m_sizeCode, which
 * WriteText uses to find the rows and columns, so a size has to arrive before the text it applies
 * to; BeforeResend keeps that order. Text goes either as one character to a given position or
 * through LayOut as one string per row. Size codes, rows and columns come from one table, searched
 * in both directions.
 */
#include "components/hardware/phidgets/InstPhidgetsTextLCD.h"

#include "components/data/floats/FloatPulls.h"
#include "model/ComponentFactory.h"

#include <algorithm>
#include <cstdlib>

namespace {

enum { inText = 2, inPosition, inCursor, inBacklight, inContrast, inBrightness, inScreen, inScreenSize };

const PhidgetsKind kTextLCD = {&PhidgetLibrary::createTextLCD, {}};

// The size codes the library takes: code, rows, columns.
struct ScreenSize {
    int code;
    int rows;
    int columns;
};
constexpr ScreenSize kScreenSizes[] = {
    {2, 1, 8},  {3, 2, 8},  {4, 1, 16},  {5, 2, 16},  {6, 4, 16},  {7, 2, 20},
    {8, 4, 20}, {9, 2, 24}, {10, 1, 40}, {11, 2, 40}, {12, 4, 40},
};

const ScreenSize& SizeOf(int code)
{
    for (const ScreenSize& size : kScreenSizes)
        if (size.code == code)
            return size;
    // An unknown code falls back to entry 5, code 7 with 2 rows of 20, the same size as
    // kDefaultSizeCode.
    return kScreenSizes[5];
}

// Moves what follows the first line break of line into next; false when
// line holds none.
bool CutAtBreak(CString& line, CString& next)
{
    const int at = line.Find('\n');
    if (at < 0)
        return false;
    // The rest is taken before line is shortened, as the next assignment drops it.
    next = line.Mid(at + 1);
    line = line.Left(at);
    return true;
}

} // namespace

CInstPhidgetsTextLCD::CInstPhidgetsTextLCD(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, engine, parent, x, y, kTextLCD)
{}

int CInstPhidgetsTextLCD::ParseScreenSize(CString text)
{
    text.MakeLower();
    text.Trim();
    // The row count is a single digit directly before the "x": " 2X20 " becomes "2x20" and gives
    // code 7. A size outside the table, such as "3x20", gives 0.
    if (text.GetLength() < 2 || text[1] != 'x')
        return 0;
    const int rows = std::atoi(text.Left(1).GetString());
    const int columns = std::atoi(text.Mid(2).GetString());
    for (const ScreenSize& size : kScreenSizes)
        if (size.rows == rows && size.columns == columns)
            return size.code;
    return 0;
}

int CInstPhidgetsTextLCD::RowsOf(int code)
{
    return SizeOf(code).rows;
}

int CInstPhidgetsTextLCD::ColumnsOf(int code)
{
    return SizeOf(code).columns;
}

std::vector<CString> CInstPhidgetsTextLCD::LayOut(const CString& text, int rows, int columns)
{
    // Always four entries, so that the steps below can fill up to index 3; the surplus is cut off
    // at the end.
    std::vector<CString> lines(4);
    if (rows == 1) {
        lines[0] = text;
    } else if (text.Find('\n') >= 0) {
        // Cut at the breaks, one line each, until a line without one; the
        // last line keeps any further breaks.
        lines[0] = text;
        // Index of the last row that can receive text. On two rows "a\nb\nc" becomes "a" and
        // "b\nc", as only one cut is made.
        const int last = rows == 2 ? 1 : 3;
        for (int row = 0; row < last && !lines[static_cast<std::size_t>(row)].IsEmpty(); ++row)
            if (!CutAtBreak(lines[static_cast<std::size_t>(row)], lines[static_cast<std::size_t>(row) + 1]))
                break;
    } else {
        CString rest = text;
        const int last = rows == 2 ? 1 : 3;
        int row = 0;
        // Full rows are cut off while the rest is too long, and the last row takes whatever
        // remains. On 2 x 8, "abcdefghij" gives "abcdefgh" and "ij"; 20 characters give 8 and then
        // 12, longer than the row.
        while (row < last && rest.GetLength() > columns) {
            lines[static_cast<std::size_t>(row++)] = rest.Left(columns);
            rest = rest.Mid(columns);
        }
        lines[static_cast<std::size_t>(row)] = rest;
    }
    lines.resize(static_cast<std::size_t>(rows));
    return lines;
}

void CInstPhidgetsTextLCD::BeforeResend()
{
    // The screen and its size first, so that the text lands where it belongs.
    for (int input : {inScreen, inScreenSize})
        if (HasLinks(*this, input))
            L2R_TriggerId(NewTriggerId(), static_cast<short>(input));
}

void CInstPhidgetsTextLCD::L2R_TriggerId(int id, short index)
{
    if (index < inText || index > inScreenSize) {
        CInstPhidgets::L2R_TriggerId(id, index);
        return;
    }
    if (!GetEngine())
        return;
    const PhidgetLibrary* library = Device(true);
    if (!library)
        return;
    PhidgetHandle device = GetDeviceHandle();
    // The text, backlight and size inputs are not pulled as integers here; their cases below pull
    // them in their own type.
    const int value = index == inText || index == inBacklight || index == inScreenSize ? 0 : PullInt(*this, index, id);
    switch (index) {
    case inText: {
        int position = PullInt(*this, inPosition, id);
        // An unlinked position of 0 means that no position was given, so the text is laid out over
        // the rows. A linked 0 still addresses the first character cell.
        if (position == 0 && !HasLinks(*this, inPosition))
            position = -1;
        WriteText(PullString(*this, inText, id), position);
        break;
    }
    case inCursor:
        library->lcdSetCursorOn(device, value != 0);
        library->lcdSetCursorBlink(device, value > 1);
        break;
    case inBacklight: library->lcdSetBacklight(device, PullBoolean(*this, index, id)); break;
    // Inverted and then limited: 55 gives 200, 255 gives 0, and -10 gives 265, limited to 255.
    case inContrast: library->lcdSetContrast(device, std::clamp(255 - value, 0, 255)); break;
    case inBrightness: library->lcdSetBrightness(device, std::clamp(value, 0, 255)); break;
    case inScreen: library->lcdSetScreen(device, value); break;
    case inScreenSize:
        // A text that names no known size changes neither the display nor m_sizeCode, so later
        // text keeps the former layout.
        if (const int code = ParseScreenSize(PullString(*this, index, id))) {
            m_sizeCode = code;
            library->lcdSetScreenSize(device, code);
        }
        break;
    // A new position alone writes nothing; it is read when the text input is triggered.
    default: break;
    }
}

void CInstPhidgetsTextLCD::WriteText(CString text, int position)
{
    // Relies on the caller having obtained the library from Device first, as L2R_TriggerId does.
    const PhidgetLibrary& library = *Callbacks().library;
    PhidgetHandle device = GetDeviceHandle();
    // Handled before the position is looked at, which also ensures that text[0] exists below.
    if (text.IsEmpty()) {
        char empty[] = "";
        library.lcdSetDisplayString(device, 0, empty);
        library.lcdSetDisplayString(device, 1, empty);
        return;
    }
    // Without this a carriage return would stay at the end of each row that LayOut cuts at a line
    // break.
    text.Replace("\r\n", "\n");
    const int rows = RowsOf(m_sizeCode);
    const int columns = ColumnsOf(m_sizeCode);
    if (position != -1) {
        // On 2 x 20, position 25 is row 1, column 5, while 40 and above lie past the last cell and
        // are ignored. Only the first character of the text is written.
        if (position >= rows * columns)
            return;
        const int row = position / columns;
        library.lcdSetDisplayCharacter(device, row, position - row * columns, static_cast<unsigned char>(text[0]));
        return;
    }
    const std::vector<CString> lines = LayOut(text, rows, columns);
    for (std::size_t row = 0; row < lines.size(); ++row) {
        // The copy provides modifiable, zero-terminated characters for the call.
        std::string line(lines[row].GetString(), static_cast<std::size_t>(lines[row].GetLength()));
        library.lcdSetDisplayString(device, static_cast<int>(row), line.data());
    }
}

REGISTER_COMPONENT_CLASS(CInstPhidgets8_8_8LCD, CreateComponentOf<CInstPhidgetsTextLCD>);
