/*
 * Calls a function of a user's DLL with its parameters laid out in two parallel arrays of 32-bit
 * cells, an input and an output cell for each pair of connectors after the fixed ones. A trigger
 * on a parameter fills its input cell; the call pin or the value-call pin runs the function under
 * a crash guard, and the results are then sent on and read out of the output cells. The library
 * comes from a cache shared within the engine or from a memory image that the component owns.
 * m_mutex guards cells and module, while values are pulled, outputs fired and events scheduled
 * outside it.
 */
#include "components/media/InstExternalDll.h"

#include "components/data/memory/MemPins.h"
#include "components/media/FrameValueHost.h"
#include "drawing/DrawPaths.h"
#include "drawing/DrawingSwitches.h"
#include "engine/DllCache.h"
#include "engine/SchematicView.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/Link.h"
#include "model/ModuleRef.h"
#include "model/ViewMouseEvent.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/Archive.h"
#include "platform/CrashGuard.h"
#include "platform/DebugOutput.h"
#include "platform/File.h"
#include "platform/GdiplusScanBitmap.h"
#include "platform/Utf16.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

static_assert(sizeof(void*) == sizeof(std::uint32_t), "cells hold pointers in 32 bits");

namespace {

// The first record version that carries the memory mode and the image; from an older record
// LoadData reads nothing beyond the pairs.
constexpr WORD kMemoryModeVersion = 135;

// Inputs and outputs of the fixed part.
enum : short { kPath = 0, kFunction = 1, kMemoryMode = 2, kUnload = 3, kCall = 4, kValueCall = 5 };

std::uint32_t CellOf(const void* block)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(block));
}

// Turns a cell back into the pointer that CellOf made of it. A zero cell gives null, which stands
// for an empty or absent value throughout.
template <class T>
T* BlockOf(std::uint32_t cell)
{
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(cell));
}

std::uint32_t BitsOf(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// An empty text becomes null without an allocation, so the library sees a zero cell; the reading
// side turns null back into an empty CString. The memory comes from malloc because FreeBlock
// releases it with free.
char* CopyText(const CString& text)
{
    if (text.IsEmpty())
        return nullptr;
    const std::size_t length = static_cast<std::size_t>(text.GetLength());
    char* copy = static_cast<char*>(std::malloc(length + 1));
    std::memcpy(copy, text.GetString(), length);
    copy[length] = '\0';
    return copy;
}

// A block of a 32-bit count followed by count 32-bit elements; null for none.
template <class T>
std::uint32_t* CountedBlock(const std::vector<T>* values)
{
    if (!values || values->empty())
        return nullptr;
    // Three floats take 4 * (3 + 1) = 16 bytes: the count 3 and then the elements. The copy relies
    // on T being 4 bytes wide.
    auto* block = static_cast<std::uint32_t*>(std::malloc(4 * (values->size() + 1)));
    block[0] = static_cast<std::uint32_t>(values->size());
    std::memcpy(block + 1, values->data(), 4 * values->size());
    return block;
}

// A Value parameter's block: the holder, then the count and the samples,
// at which both cells point. The holder keeps the Frame and the true count
// (the library may write over the one in the block).
struct CFrameHolder {
    std::uintptr_t frame;
    std::uint32_t count;
};

// A Value cell points at the count, one word past the start of its allocation, so this steps back
// to the start. With a block at 0x1000 the holder's address lies at 0x1000, the count at 0x1004
// (the value of the cell) and the samples from 0x1008.
std::uint32_t* FrameBlockOf(std::uint32_t cell)
{
    return cell ? BlockOf<std::uint32_t>(cell) - 1 : nullptr;
}

CFrameHolder* HolderOf(std::uint32_t cell)
{
    const std::uint32_t* block = FrameBlockOf(cell);
    return block ? BlockOf<CFrameHolder>(block[0]) : nullptr;
}

// Frees what an input cell of the type points to.
void FreeBlock(int type, std::uint32_t cell)
{
    // The texts go first, as their pointers are in the block that is freed next.
    if (type == ctStringArray) {
        if (auto* block = BlockOf<std::uint32_t>(cell)) {
            for (std::uint32_t i = 0; i < block[0]; ++i)
                std::free(BlockOf<char>(block[1 + i]));
        }
    }
    // Floats, ints and booleans lie in the cell itself; freeing is limited to the types whose cell
    // is an address from malloc.
    if (type == ctString || type == ctFloatArray || type == ctIntArray || type == ctStringArray || type == ctBitmap)
        std::free(BlockOf<void>(cell));
    if (type == ctValue && cell) {
        // The holder is found through the first word of the block, so it must be fetched before
        // the block is freed.
        CFrameHolder* holder = HolderOf(cell);
        if (IFrameValueHost* host = GetFrameValueHost())
            host->FreeFrame(holder->frame);
        delete holder;
        std::free(FrameBlockOf(cell));
    }
}

// Bitmaps larger than this on either side are not passed in either direction.
constexpr std::uint32_t kMaxBitmapSide = 32767;
// Bytes of pixels a bitmap may take either way: a 32-bit process would not
// find more in one piece, and row offsets stay within an int.
constexpr std::size_t kMaxBitmapBytes = std::size_t{256} << 20;

// A block of width, height, bytes per pixel and the rows, top row first;
// null for no bitmap. 24-bit bitmaps are passed with 3 bytes per pixel,
// every other format as 32-bit ARGB (premultiplied pixels straightened):
// this system's bitmaps keep 32-bit pixels.
std::uint32_t* BitmapBlock(Gdiplus::Bitmap* bitmap)
{
    if (!bitmap)
        return nullptr;
    const UINT width = bitmap->GetWidth(), height = bitmap->GetHeight();
    if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        return nullptr;
    const Gdiplus::PixelFormat format = bitmap->GetPixelFormat();
    const std::size_t pixelBytes = format == Gdiplus::PixelFormat24bppRGB ? 3 : 4;
    // A 24-bit bitmap is also locked as 32-bit ARGB, and the row loop drops the fourth byte. A
    // 32-bit RGB one is locked as it is, so its fourth byte is passed on unchanged.
    const Gdiplus::PixelFormat lockFormat =
        format == Gdiplus::PixelFormat32bppRGB ? format : Gdiplus::PixelFormat32bppARGB;
    const Gdiplus::Rect all(0, 0, static_cast<int>(width), static_cast<int>(height));
    Gdiplus::BitmapData data;
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeRead, lockFormat, &data) != Gdiplus::Ok)
        return nullptr;
    // Rows are packed without padding: 100 x 50 pixels of 3 bytes take 12 + 300 * 50 = 15012
    // bytes. With both sides at 32767 and 4 bytes the product is 4294705156, which still fits an
    // unsigned 32-bit size, so the comparison with the limit sees the true number.
    const std::size_t rowBytes = width * pixelBytes;
    auto* block = rowBytes * height <= kMaxBitmapBytes
                      ? static_cast<std::uint32_t*>(std::malloc(12 + rowBytes * height))
                      : nullptr;
    // The bits are locked by now, so this way out has to unlock them as well.
    if (!block) {
        bitmap->UnlockBits(&data);
        return nullptr;
    }
    block[0] = width;
    block[1] = height;
    block[2] = static_cast<std::uint32_t>(pixelBytes);
    auto* to = reinterpret_cast<BYTE*>(block + 3);
    for (UINT y = 0; y < height; ++y) {
        // Stride may exceed the row's bytes, and is negative for a bottom-up bitmap; the signed
        // cast of y keeps such an offset negative.
        const BYTE* from = static_cast<const BYTE*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
        if (pixelBytes == 4) {
            std::memcpy(to, from, rowBytes);
        } else {
            for (UINT x = 0; x < width; ++x)
                std::memcpy(to + 3 * x, from + 4 * x, 3); // blue, green, red
        }
        to += rowBytes;
    }
    bitmap->UnlockBits(&data);
    return block;
}

// A bitmap of its own (the library's pixels may go before it does) from a
// block of the layout above. Bytes per pixel: 1 8-bit grey, 2 16-bit RGB
// 565, 3 24-bit RGB, any other 32-bit ARGB; rows of width x bytes per pixel.
std::unique_ptr<Gdiplus::Bitmap> BitmapOfBlock(const std::uint32_t* block)
{
    // The header is read from the block, so sides and depth are checked before a pixel is touched.
    // The product is formed in 64 bits, because 32767 * 32767 * 16 would wrap around in 32 and
    // could slip under the limit.
    const std::uint32_t width = block[0], height = block[1], pixelBytes = block[2];
    if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide || pixelBytes < 1
        || pixelBytes > 16 || static_cast<unsigned long long>(width) * height * pixelBytes > kMaxBitmapBytes)
        return nullptr;
    const auto* pixels = reinterpret_cast<const BYTE*>(block + 3);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    const Gdiplus::Rect all(0, 0, w, h);
    // RGB 565 is converted here pixel by pixel; the other depths are left to GDI+.
    if (pixelBytes == 2) {
        auto bitmap = std::make_unique<Gdiplus::Bitmap>(w, h, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::BitmapData data;
        if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB, &data) != Gdiplus::Ok)
            return nullptr;
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(data.Scan0) + y * data.Stride);
            for (int x = 0; x < w; ++x) {
                const BYTE* at = pixels + 2 * (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x));
                // The low byte comes first in the block.
                const unsigned p = at[0] | (at[1] << 8);
                // Scales each field from its own range to 0-255, with the top value reaching 255
                // exactly. 0xF800 gives r = 31 * 255 / 31 = 255 and no green or blue; a red field
                // of 16 gives 4080 / 31 = 131, rounded down.
                const unsigned r = ((p >> 11) & 31) * 255 / 31, g = ((p >> 5) & 63) * 255 / 63, b = (p & 31) * 255 / 31;
                row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
            }
        }
        bitmap->UnlockBits(&data);
        return bitmap;
    }
    const Gdiplus::PixelFormat format = pixelBytes == 1   ? Gdiplus::PixelFormat8bppIndexed
                                        : pixelBytes == 3 ? Gdiplus::PixelFormat24bppRGB
                                                          : Gdiplus::PixelFormat32bppARGB;
    // The view steps through the rows by width * pixelBytes, so 10 pixels of 3 bytes step by 30,
    // with no padding. What is returned is its clone in 32-bit ARGB, not the view.
    Gdiplus::ScanBitmap view(w, h, static_cast<int>(width * pixelBytes), format, const_cast<BYTE*>(pixels));
    if (view.GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> copy(view.Clone(all, Gdiplus::PixelFormat32bppARGB));
    return copy->GetLastStatus() == Gdiplus::Ok ? std::move(copy) : nullptr;
}

template <class T>
std::vector<T> ElementsOf(std::uint32_t cell)
{
    const auto* block = BlockOf<const std::uint32_t>(cell);
    if (!block)
        return {};
    // The count in the block sets the length, and the 4-byte elements after it are copied, so the
    // result no longer depends on the library's memory. A count of 0 gives an empty vector, as a
    // zero cell does.
    std::vector<T> values(block[0]);
    std::memcpy(values.data(), block + 1, 4 * values.size());
    return values;
}

// The components alive, so that freeing a cached library reaches every
// one that calls it.
std::mutex g_registryMutex;
std::set<CInstExternalDll*> g_registry;

// Components without an engine of their own share one cache.
CDllCache g_engineLessCache;

// Plain values and pointers, handed through the crash guard as its context. Both arrays are null
// when count is 0.
struct CUserCall {
    void (*function)(int, std::uint32_t*, std::uint32_t*);
    int count;
    std::uint32_t* inputs;
    std::uint32_t* outputs;
};

// Runs inside the crash guard: owns nothing that needs a destructor.
void RunUserCall(void* context)
{
    const auto* call = static_cast<const CUserCall*>(context);
    call->function(call->count, call->inputs, call->outputs);
}

} // namespace

// The types that a parameter pair may take. A type added here also needs a case in WriteInputCell,
// an entry in FreeBlock if its cell is an address, and an R2L getter that reads the output cell;
// ctValue is the exception, as it travels by events.
const std::vector<int>& CInstExternalDll::ParameterTypes()
{
    static const std::vector<int> types{ctFloat,       ctInt,     ctString, ctFloatArray, ctIntArray,
                                        ctStringArray, ctBoolean, ctBitmap, ctValue};
    return types;
}

CInstExternalDll::CInstExternalDll(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    CreateCells();
    {
        // Registered once the members and cells exist, because from here on an unload by another
        // component may reach this one.
        std::lock_guard<std::mutex> lock(g_registryMutex);
        g_registry.insert(this);
    }
    QueueForInit();
}

CInstExternalDll::~CInstExternalDll()
{
    {
        // Leaves the registry before anything is taken apart. NotifyUnloaded visits components
        // under the same lock, so after this block an unload elsewhere no longer finds this
        // object.
        std::lock_guard<std::mutex> lock(g_registryMutex);
        g_registry.erase(this);
    }
    for (CTypedValueSlot& slot : m_slots)
        slot.Clear();
    // The cells go while the inputs are still there, since a cell is freed by the type of its
    // input.
    DestroyCells();
    FreeMemoryModule();
}

// Components of one engine share its cache, so an unload by one of them concerns the others; that
// is why NotifyUnloaded compares engines.
CDllCache& CInstExternalDll::DllCache()
{
    CSynth* synth = SynthOf(GetEngine());
    return synth ? synth->GetRunState().GetDllCache() : g_engineLessCache;
}

// ---- Saved data ------------------------------------------------------------------------------

void CInstExternalDll::LoadData(CArchive& ar, WORD version)
{
    // The record holds the path, the function name and the pair count, then a type and a name for
    // each pair, then the memory mode, and in that mode a size and the image. SaveData writes the
    // same order, so the two must change together.
    int pairs = 0;
    CString path;
    ar >> path >> m_function >> pairs;
    SetPath(path);
    // Zero pairs is a valid record; a negative count can come only from a damaged one.
    if (pairs < 0)
        throw CArchiveException(CArchiveException::badIndex);
    for (int k = 0; k < pairs; ++k) {
        short type = 0;
        CString name;
        ar >> type >> name;
        AddPair(type, name);
    }
    if (version >= kMemoryModeVersion) {
        BYTE memoryMode = 0;
        ar >> memoryMode;
        m_memoryMode = memoryMode != 0;
        if (m_memoryMode) {
            DWORD size = 0;
            ar >> size;
            FreeMemoryModule();
            // In pieces: a damaged size must fail at the record's end, not in one huge allocation.
            constexpr DWORD kPiece = 1 << 16;
            // A size of 150000 is read as 65536, 65536 and 18928 bytes, and the image grows by one
            // piece at a time.
            for (DWORD done = 0; done < size;) {
                const DWORD piece = std::min(kPiece, size - done);
                m_image.resize(done + piece);
                if (ar.Read(m_image.data() + done, piece) != piece)
                    throw CArchiveException(CArchiveException::endOfFile);
                done += piece;
            }
            // A size of 0 is what SaveData writes when no module was loaded. The mode then stays
            // on with a null module, and the component shows itself as unavailable.
            if (size != 0)
                m_module = MemoryLoadLibrary(m_image.data(), m_image.size());
            m_available = m_module != nullptr;
            m_found = m_module && MemoryGetProcAddress(m_module, m_function.GetString()) != nullptr;
        }
    }
    // AddPair has made cells one pair at a time; they are replaced by zeroed ones counted from the
    // inputs there are now.
    DestroyCells();
    CreateCells();
}

void CInstExternalDll::SaveData(CArchive& ar)
{
    ar << m_path << m_function << m_pairCount;
    for (int k = 0; k < m_pairCount; ++k) {
        CConnectorIn* input = GetInput(kFixedPins + k);
        ar << static_cast<short>(input->GetType()) << input->GetLabel();
    }
    ar << static_cast<BYTE>(m_memoryMode ? 1 : 0);
    if (m_memoryMode) {
        // The image in memory is saved, not the file at m_path, so the file need not exist any
        // more. Without a module just the size 0 is written.
        const DWORD size = m_module ? static_cast<DWORD>(m_image.size()) : 0;
        ar << size;
        if (size != 0)
            ar.Write(m_image.data(), size);
    }
}

void CInstExternalDll::AddPair(int type, const CString& name)
{
    // The input and the output of a pair share one index, by which the rest of the class finds one
    // from the other, so both lists must grow together.
    const int index = GetInputCount();
    // Pairs stand two rows apart: with 8 inputs there already, the new one goes to row 2 * 8 + 3 =
    // 19.
    const short row = static_cast<short>(2 * index + 3);
    CConnectorIn* input = AddInput(std::make_unique<CConnectorIn>(this, index, 0, row));
    input->SetType(type);
    input->SetName(name);
    CConnectorOut* output = AddOutput(std::make_unique<CConnectorOut>(this, GetOutputCount(), 7, row));
    output->SetType(type);
    output->SetName(name);
    // Makes the pair's cells. Without it m_pairCount would stay behind the inputs and the new pair
    // would be left out of the call.
    OnInputInserted(static_cast<short>(index));
}

// ---- Component slots -------------------------------------------------------------------------

void CInstExternalDll::Initialise()
{
    const int id = NewTriggerId();
    for (short i = 0; i < GetInputCount(); ++i) {
        // Value pairs are fed by events, so there is nothing to pull. The unload and call pins are
        // passed over, or starting up would unload the library or run the function. In memory mode
        // the path, function and mode pins are skipped too, since pulling them would replace the
        // image that LoadData restored with one read from the file.
        if (GetInput(i)->GetType() == ctValue || (i >= kUnload && i <= kValueCall) || (m_memoryMode && i < kUnload))
            continue;
        L2R_TriggerId(id, i);
    }
}

RectF CInstExternalDll::GetRect(float zoom)
{
    const float width = GetSymbol() ? GetSymbol()->GetWidth() : 8.0f;
    // The longer side sets the height: 8 inputs and 8 outputs give (8 + 1) * 2 + 2 = 20 units.
    const float height = static_cast<float>((std::max(GetInputCount(), GetOutputCount()) + 1) * 2 + 2);
    return RectF((GetX() - 1.0f) * zoom, GetY() * zoom, width * zoom, height * zoom);
}

// ---- Drawing and the resize drag -------------------------------------------------------------

RectF CInstExternalDll::HandleRect() const
{
    // In units relative to the component's position, just below the inputs: with 7 of them Y is 14
    // + 2.25 = 16.25. Drawing and hit testing share this rectangle, so the handle is grabbed where
    // it is seen.
    return RectF(-0.5f, 2.0f * static_cast<float>(GetInputCount()) + 2.25f, 1.125f, 1.0f);
}

void CInstExternalDll::DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value)
{
    CInst::DrawAt(g, position, zoom, value);
    CPrimitiveSymbol* symbol = GetSymbol();
    if (!symbol || zoom <= 0.0f)
        return;
    const float z = zoom, x = position.X, y = position.Y;
    const Gdiplus::Color bodyColour(0xFF606060);
    const RectF body(x * z, y * z, (symbol->GetWidth() - 2.0f) * z,
                     (2.0f * static_cast<float>(GetInputCount()) + 4.0f) * z);
    if (GetDrawShadowsFlag()) {
        Gdiplus::SolidBrush shadow(Gdiplus::Color(0x80808080));
        FillRoundRect(&g, &shadow, RectF(body.X + 0.4f * z, body.Y + 0.4f * z, body.Width, body.Height), z);
    }
    Gdiplus::SolidBrush bodyBrush(bodyColour);
    FillRoundRect(&g, &bodyBrush, body, z);
    symbol->DrawElements(g, z, x, y, false);

    // The name tabs: the part of each parameter's name before a "\n".
    Gdiplus::SolidBrush tabBrush(Gdiplus::Color(0xFF808080));
    Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
    const Gdiplus::Font font(u"Arial", 1.1f * z, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    for (int i = kFixedPins; i < GetInputCount(); ++i) {
        const CString name = GetInput(i)->GetName();
        // The output takes over the input's name here, so renaming an input reaches its output
        // with the next drawing.
        if (CConnectorOut* output = GetOutput(i))
            output->SetName(name);
        // This looks for a backslash followed by the letter n, two characters in the name, not for
        // a line break.
        const int end = name.Find("\\n");
        const CString shown = end >= 0 ? name.Left(end) : name;
        if (shown.IsEmpty())
            continue;
        // Makes room for a further digit of the index: i = 7 gives a width of 8.0 and i = 12 one
        // of 8.4. The logarithm needs i above 0.
        const float width = 8.0f + 0.4f * std::floor(std::log10(static_cast<float>(i)));
        const RectF tab(x * z, (y + 2.0f + 2.0f * static_cast<float>(i - kFixedPins) + 12.2f) * z, width * z, 1.6f * z);
        Gdiplus::GraphicsPath path;
        // The top edge, a half circle on the right as high as the tab, and the bottom edge back;
        // closing the figure draws the straight left side.
        path.AddLine(tab.X, tab.Y, tab.X + tab.Width - tab.Height / 2.0f, tab.Y);
        path.AddArc(RectF(tab.X + tab.Width - tab.Height, tab.Y, tab.Height, tab.Height), -90.0f, 180.0f);
        path.AddLine(tab.X + tab.Width - tab.Height / 2.0f, tab.Y + tab.Height, tab.X, tab.Y + tab.Height);
        path.CloseFigure();
        g.FillPath(&tabBrush, &path);
        const std::u16string text = Cp1252ToUtf16(shown);
        g.DrawString(text.c_str(), static_cast<Gdiplus::INT>(text.size()), &font,
                     RectF(tab.X + z, tab.Y + 0.1f * z, tab.Width - 1.5f * z, tab.Height), &format, &white);
    }

    // The handle, with a grip of two rows of three squares.
    const RectF h = HandleRect();
    const RectF handle((x + h.X) * z, (y + h.Y) * z, h.Width * z, h.Height * z);
    g.FillRectangle(&bodyBrush, handle);
    Gdiplus::Pen outline(m_dragging ? bodyColour : Gdiplus::Color(0xFF969696), 0.125f * z);
    g.DrawRectangle(&outline, handle);
    const float d = 0.125f * z;
    for (const float k : {1.5f, 3.5f, 5.5f})
        for (const float j : {2.5f, 4.5f})
            g.FillRectangle(&white, RectF(handle.X + k * d, handle.Y + j * d, d, d));

    // Drawn last, so that the connectors lie over the body and the tabs.
    DrawConnectorsAt(g, position, zoom, false);
}

// Takes a point relative to the component. The record returned is a member, so the caller must not
// free it, and the next hit writes to the same one.
CHitRecord* CInstExternalDll::HitTestItem(const PointF& point)
{
    const RectF h = HandleRect();
    if (point.X < h.X || point.X >= h.X + h.Width || point.Y < h.Y || point.Y >= h.Y + h.Height)
        return nullptr;
    m_hit.m_item = kResizeHandleItem;
    return &m_hit;
}

void CInstExternalDll::OnItemClick(CViewMouseEvent& event)
{
    CSynth* synth = SynthOf(GetEngine());
    if (!synth)
        return;
    const PointF at(static_cast<float>(GetX()), static_cast<float>(GetY()));
    const float rows = 2.0f * static_cast<float>(GetInputCount());
    switch (event.m_kind) {
    case CViewMouseEvent::leftPressed:
        if (!HitTestItem(PointF(event.m_point.X - at.X, event.m_point.Y - at.Y)))
            return;
        synth->CaptureMouse();
        synth->AddMouseCapture(this);
        m_dragging = true;
        // The distance from the pointer to the end of the input rows. Taking it off later keeps
        // the height from jumping when the handle is caught away from that line.
        m_dragOffset = event.m_point.Y - at.Y - rows;
        synth->InvalidateView(this);
        return;
    case CViewMouseEvent::moved: {
        if (!m_dragging)
            return;
        // Held at the height of the fixed pins, so that a pull further up cannot ask for fewer
        // inputs than those.
        const float wanted = std::max(event.m_point.Y - at.Y - m_dragOffset, 2.0f * kFixedPins);
        // The difference between the wanted and the present height, where a pair counts 2 units.
        // Under 0.5 it is dropped, over 1.5 it snaps to a whole step, and anything between ends in
        // the return below. With 8 inputs, 16 units, a wanted 17.8 adds a pair and 17.2 does
        // nothing. One move event changes one pair at most; a longer pull is caught up by the
        // moves that follow.
        float e = wanted - rows;
        if (std::fabs(e) < 0.5f)
            e = 0.0f;
        else if (std::fabs(e) > 1.5f)
            e = e > 0.0f ? 2.0f : -2.0f;
        if (e >= 2.0f)
            AddPairByDrag();
        else if (e <= -2.0f && GetInputCount() > kFixedPins)
            RemovePairByDrag();
        else
            return;
        // The pair may have come or gone through a view command or directly; either way the cell
        // count is settled on the inputs there are.
        ResizeCells();
        synth->InvalidateView();
        return;
    }
    case CViewMouseEvent::pressEnded:
        if (!m_dragging)
            return;
        ReleaseCapture();
        synth->RemoveMouseCapture(this);
        m_dragging = false;
        synth->InvalidateView(this);
        return;
    default: return;
    }
}

// False without a synth or a view, which tells the drag methods to change the pair themselves.
bool CInstExternalDll::SendConnectorCommand(int connector, const CString& command)
{
    CSynth* synth = SynthOf(GetEngine());
    ISchematicView* view = synth ? synth->GetSchematicView() : nullptr;
    return view && view->OnConnectorCommand(CModuleRef(this), connector, command);
}

void CInstExternalDll::AddPairByDrag()
{
    const int inputs = GetInputCount(), outputs = GetOutputCount();
    // The new pair takes the last one's type; the first one is a Float.
    const bool first = inputs == kFixedPins;
    const int type = first ? ctFloat : GetInput(inputs - 1)->GetType();
    // Connector numbers run through the inputs and then the outputs. By the second command an
    // input has been added, so the last output has moved up by one: with 6 of each, the commands
    // go to 5 and 12.
    if (SendConnectorCommand(inputs - 1, "*Add") && SendConnectorCommand(inputs + outputs, "*Add$")) {
        if (first && GetInputCount() > kFixedPins)
            SetInputType(kFixedPins, ctFloat);
        return;
    }
    AddPair(type, CString());
}

void CInstExternalDll::RemovePairByDrag()
{
    const int inputs = GetInputCount(), outputs = GetOutputCount();
    // Queued events may carry the Frame of this pair, so they are cancelled before it is freed.
    if (GetInput(inputs - 1)->GetType() == ctValue)
        ForgetFrameEvents();
    // The output goes first, which leaves the input's number as it was: with 7 of each, the
    // commands go to 13 and then 6.
    if (SendConnectorCommand(inputs + outputs - 1, "*Delete") && SendConnectorCommand(inputs - 1, "*Delete$"))
        return;
    for (CConnectorBase* gone :
         {static_cast<CConnectorBase*>(GetOutput(outputs - 1)), static_cast<CConnectorBase*>(GetInput(inputs - 1))}) {
        // Walked on a copy, because detaching and deleting links may change the connector's own
        // list.
        const std::vector<CLink*> links = gone->GetLinks();
        for (CLink* link : links) {
            link->Detach(true);
            link->Delete();
        }
    }
    // Freed by the type of its input, before the input goes.
    FreeCell(inputs - 1 - kFixedPins);
    // Popping the lists does not touch the cell arrays; ResizeCells, called next by OnItemClick,
    // cuts them to the new count.
    m_outputs.pop_back();
    m_inputs.pop_back();
    // Slots are indexed by output, so a value held for the removed output goes with it.
    if (m_slots.size() > static_cast<std::size_t>(outputs - 1))
        m_slots.resize(static_cast<std::size_t>(outputs - 1));
}

void CInstExternalDll::SetInputType(short index, int type)
{
    if (index < kFixedPins || index >= GetInputCount() || GetInput(index)->GetType() == type)
        return;
    if (GetInput(index)->GetType() == ctValue)
        ForgetFrameEvents(); // they carry the Frame that goes now
    {
        // One step for a write that pulled its value by the old type.
        CSingleLock lock(&m_mutex, TRUE);
        // Must come before the type changes, because FreeBlock goes by the input's type. Under the
        // new type the address of a text could pass for a number and leak, or a number could be
        // freed as an address.
        FreeCell(index - kFixedPins);
        CInst::SetInputType(index, type);
        if (CConnectorOut* output = GetOutput(index))
            output->SetType(type);
    }
    if (type == ctTemplate)
        OnInputLinksChanged(index);
}

std::vector<int> CInstExternalDll::GetAllowedInputTypes(short /*index*/)
{
    return ParameterTypes();
}

void CInstExternalDll::OnRemoved()
{
    CInst::OnRemoved();
    ForgetFrameEvents();
}

// Cancels what is still queued for this component, such as the value events that SendOutputs
// schedules. Does nothing without a synth or while the engine is closing.
void CInstExternalDll::ForgetFrameEvents()
{
    if (CSynth* synth = SynthOf(GetEngine()); synth && !IsEngineClosing())
        synth->CancelEventsOf(this, true);
}

void CInstExternalDll::OnInputRemoved(short index)
{
    // The pair's cells go with its input, as InsertCell makes them with it:
    // the pair count keeps to the inputs there are.
    CSingleLock lock(&m_mutex, TRUE);
    const int at = index - kFixedPins;
    if (at < 0 || at >= m_pairCount || at >= static_cast<int>(m_inputCells.size()))
        return;
    // The type is read from the input at this index, so the input must still be in the list when
    // this runs. Both arrays then lose the same position, which keeps the later pairs matched.
    FreeCell(at);
    m_inputCells.erase(m_inputCells.begin() + at);
    m_outputCells.erase(m_outputCells.begin() + at);
    --m_pairCount;
}

void CInstExternalDll::OnInputInserted(short index)
{
    InsertCell(index);
}

// ---- Cells -----------------------------------------------------------------------------------

void CInstExternalDll::CreateCells()
{
    // Zeroes the cells without freeing what they pointed to, so earlier blocks must be gone
    // already; LoadData calls DestroyCells first for that reason.
    CSingleLock lock(&m_mutex, TRUE);
    m_pairCount = std::max(GetInputCount() - kFixedPins, 0);
    m_inputCells.assign(static_cast<std::size_t>(m_pairCount), 0);
    m_outputCells.assign(static_cast<std::size_t>(m_pairCount), 0);
}

void CInstExternalDll::DestroyCells()
{
    CSingleLock lock(&m_mutex, TRUE);
    // The count is reset after the loop, because FreeCell ignores a pair at or beyond m_pairCount.
    for (int k = 0; k < m_pairCount; ++k)
        FreeCell(k);
    m_inputCells.clear();
    m_outputCells.clear();
    m_pairCount = 0;
}

// Clears both cells of the pair, since the output cell of a Value pair points into the very block
// that is freed. WriteInputCell, which wants the output kept, saves it and puts it back. A pair
// out of range is ignored.
void CInstExternalDll::FreeCell(int pair)
{
    CSingleLock lock(&m_mutex, TRUE);
    if (pair < 0 || pair >= m_pairCount || pair >= static_cast<int>(m_inputCells.size()))
        return;
    std::uint32_t& cell = m_inputCells[static_cast<std::size_t>(pair)];
    CConnectorIn* input = GetInput(kFixedPins + pair);
    FreeBlock(input ? input->GetType() : 0, cell);
    cell = 0;
    m_outputCells[static_cast<std::size_t>(pair)] = 0;
}

void CInstExternalDll::InsertCell(short index)
{
    CSingleLock lock(&m_mutex, TRUE);
    const int at = index - kFixedPins;
    // A position equal to the count appends; fixed pins have no cells and are passed over.
    if (at < 0 || at > m_pairCount)
        return;
    m_inputCells.insert(m_inputCells.begin() + at, 0);
    m_outputCells.insert(m_outputCells.begin() + at, 0);
    ++m_pairCount;
}

void CInstExternalDll::ResizeCells()
{
    CSingleLock lock(&m_mutex, TRUE);
    // Shrinking drops cells without freeing their blocks, so a pair that goes must have been
    // through FreeCell before.
    const int pairs = std::max(GetInputCount() - kFixedPins, 0);
    m_pairCount = pairs;
    m_inputCells.resize(static_cast<std::size_t>(pairs), 0);
    m_outputCells.resize(static_cast<std::size_t>(pairs), 0);
}

// Pulls the value without the lock, then stores it under the lock once the pair is found to exist
// still and to have the same type. CallDll holds the lock throughout the function's run, so the
// old block stays in place until the function has returned.
void CInstExternalDll::WriteInputCell(int pair, int id)
{
    CConnectorIn* input = GetInput(kFixedPins + pair);
    const int type = input->GetType();
    // Value pairs are filled by WriteFrameCell when an event arrives.
    if (type == ctValue)
        return;
    // Pull before taking the lock: the source may be slow or re-enter.
    std::uint32_t value = 0;
    switch (type) {
    case ctFloat: value = BitsOf(input->GetFloat(id)); break;
    case ctInt: value = static_cast<std::uint32_t>(input->GetInt(id)); break;
    case ctBoolean: value = input->GetBoolean(id) ? 1 : 0; break;
    case ctString: value = CellOf(CopyText(input->GetString(id))); break;
    case ctFloatArray: value = CellOf(CountedBlock(input->GetFloatArray(id))); break;
    case ctIntArray: value = CellOf(CountedBlock(input->GetIntArray(id))); break;
    case ctBitmap: value = CellOf(BitmapBlock(input->GetBitmap(id))); break;
    case ctStringArray:
        if (const StringArray* texts = input->GetStringArray(id); texts && !texts->empty()) {
            // The count and then a pointer for each text, which has an allocation of its own: two
            // texts make a block of 4 * 3 = 12 bytes. An empty text is a zero pointer, so the
            // positions are kept.
            auto* block = static_cast<std::uint32_t*>(std::malloc(4 * (texts->size() + 1)));
            block[0] = static_cast<std::uint32_t>(texts->size());
            for (std::size_t i = 0; i < texts->size(); ++i)
                block[1 + i] = CellOf(CopyText((*texts)[i]));
            value = CellOf(block);
        }
        break;
    default: break;
    }
    CSingleLock lock(&m_mutex, TRUE);
    if (pair >= m_pairCount || GetInput(kFixedPins + pair)->GetType() != type) {
        // The pair went or took another type while the value was pulled:
        // the block is of the old type and nothing holds it.
        FreeBlock(type, value);
        return;
    }
    // FreeCell clears both cells, but a new input must not wipe the result of the last call, which
    // can still be read.
    const std::uint32_t keepOutput = m_outputCells[static_cast<std::size_t>(pair)];
    FreeCell(pair);
    m_inputCells[static_cast<std::size_t>(pair)] = value;
    m_outputCells[static_cast<std::size_t>(pair)] = keepOutput;
}

// Copies the samples of an event into the pair's block. The lock is taken twice, with the making
// of a Frame in between, so the second part checks again: the pair may have gone or changed its
// type, or another thread may have given it a Frame.
void CInstExternalDll::WriteFrameCell(int pair, const std::vector<float>& samples)
{
    IFrameValueHost* host = GetFrameValueHost();
    // Call it with the lock held, since it reads the pair count and the input's type.
    auto isValuePair = [&] { return pair < m_pairCount && GetInput(kFixedPins + pair)->GetType() == ctValue; };
    bool needsFrame = false;
    {
        CSingleLock lock(&m_mutex, TRUE);
        if (!isValuePair())
            return;
        needsFrame = m_inputCells[static_cast<std::size_t>(pair)] == 0;
    }
    // Made before the lock is taken: making a Frame waits for the Ruby thread.
    const std::uintptr_t fresh = needsFrame ? host->NewFrame() : 0;
    if (needsFrame && fresh == 0)
        return;
    CSingleLock lock(&m_mutex, TRUE);
    std::uint32_t& cell = m_inputCells[static_cast<std::size_t>(pair)];
    if (!isValuePair() || (cell == 0 && fresh == 0)) {
        host->FreeFrame(fresh);
        return;
    }
    std::uint32_t* block = FrameBlockOf(cell);
    CFrameHolder* holder = block ? HolderOf(cell) : new CFrameHolder{fresh, 0};
    if (block)
        host->FreeFrame(fresh); // another Frame came first
    const auto count = static_cast<std::uint32_t>(samples.size());
    // With the same count the block is reused and its address stays the same. The count compared
    // is the holder's, since the one in the block may have been overwritten. For another count a
    // new block is made, and the holder, with its Frame, moves over to it.
    if (!block || holder->count != count) {
        std::free(block);
        // Two words come before the samples, the holder and the count: 3 samples take 4 * 5 = 20
        // bytes.
        block = static_cast<std::uint32_t*>(std::malloc(4 * (2 + std::size_t{count})));
        block[0] = CellOf(holder);
        holder->count = count;
        cell = CellOf(block + 1);
    }
    block[1] = count;
    std::memcpy(block + 2, samples.data(), 4 * std::size_t{count});
    // Both cells point at one block, so the function can change the samples in place, and
    // SendOutputs finds them through the input cell.
    m_outputCells[static_cast<std::size_t>(pair)] = cell;
}

// An event on the value-call pin runs the function; one on a parameter just stores its samples for
// a later call. Events on the pins before these are ignored.
void CInstExternalDll::T_Event(CTimedEventBase* event, short index)
{
    if (!event || index < kValueCall)
        return;
    if (index == kValueCall) {
        CallDll(CallMode::Value);
        return;
    }
    IFrameValueHost* host = GetFrameValueHost();
    std::vector<float> samples;
    if (host && host->FrameSamples(*event, samples))
        WriteFrameCell(index - kFixedPins, samples);
}

// ---- Inputs ----------------------------------------------------------------------------------

bool CInstExternalDll::IsAvailable()
{
    // In memory mode a loaded module counts. Otherwise it is enough that the file exists, which
    // says nothing yet about the function.
    CSingleLock lock(&m_mutex, TRUE);
    return m_memoryMode ? m_module != nullptr : DllFileExists(m_path);
}

// Fires output 0 when the state changes, after the flag is set, so a receiver that reads back gets
// the new state.
void CInstExternalDll::SetAvailable(bool available, int id)
{
    if (available == m_available)
        return;
    m_available = available;
    Fire(*this, 0, id);
}

void CInstExternalDll::SetFound(bool found, int id)
{
    if (found == m_found)
        return;
    m_found = found;
    Fire(*this, 1, id);
}

// Works in a fixed order: pull the input, store it under the lock, then fire with the lock
// released. Pulling and firing run other components, which may call back into this one.
void CInstExternalDll::L2R_TriggerId(int id, short index)
{
    switch (index) {
    case kPath: {
        const CString path = PullString(*this, kPath, id);
        bool loaded = true;
        {
            SetPath(path);
            CSingleLock lock(&m_mutex, TRUE);
            if (m_memoryMode)
                loaded = LoadFromMemory();
        }
        // A failed load has switched memory mode off, so the output that shows the mode must fire.
        if (!loaded)
            Fire(*this, 2, NewTriggerId());
        SetAvailable(IsAvailable(), id);
        CheckFunction(id);
        break;
    }
    case kFunction: {
        const CString function = PullString(*this, kFunction, id);
        {
            CSingleLock lock(&m_mutex, TRUE);
            m_function = function;
        }
        CheckFunction(id);
        break;
    }
    case kMemoryMode: {
        const bool memoryMode = PullBoolean(*this, kMemoryMode, id);
        {
            CSingleLock lock(&m_mutex, TRUE);
            m_memoryMode = memoryMode;
        }
        // Unload goes by the mode just stored. A module left from before is freed at the start of
        // LoadFromMemory, which then loads a new one if the mode is on.
        Unload();
        if (!LoadFromMemory())
            Fire(*this, 2, NewTriggerId());
        CheckLoaded(id);
        CheckFunction(id);
        Fire(*this, 2, id);
        break;
    }
    case kUnload:
        Unload();
        // Both flags are cleared and fired even if they were false already, unlike in SetAvailable
        // and SetFound.
        m_available = false;
        m_found = false;
        Fire(*this, 0, id);
        Fire(*this, 1, id);
        break;
    case kCall: CallDll(CallMode::Trigger); break;
    // The value call comes in as an event, in T_Event; a plain trigger on its pin does nothing.
    case kValueCall: break;
    default:
        if (index - kFixedPins < m_pairCount)
            WriteInputCell(index - kFixedPins, id);
        break;
    }
}

void CInstExternalDll::CheckLoaded(int id)
{
    SetAvailable(IsAvailable(), id);
}

void CInstExternalDll::CheckFunction(int id)
{
    bool found = false;
    {
        // IsAvailable takes the lock again on the same thread, so m_mutex has to be one that
        // allows this.
        CSingleLock lock(&m_mutex, TRUE);
        if (IsAvailable())
            found = m_memoryMode ? MemoryGetProcAddress(m_module, m_function.GetString()) != nullptr
                                 : CanLoadDll(m_path, m_function);
    }
    SetFound(found, id);
}

void CInstExternalDll::FreeMemoryModule()
{
    CSingleLock lock(&m_mutex, TRUE);
    // What the module's function returned may point into the module.
    if (m_module)
        ForgetLibraryCells();
    MemoryFreeLibrary(m_module);
    m_module = nullptr;
    // Module and image go together: SaveData writes the image as that of the module now loaded.
    m_image.clear();
}

// Replaces the module with one loaded from the file at m_path. Outside memory mode it just frees
// the old one and reports true. An unreadable file, a short read or a failed load turns the mode
// off, so that later calls go through the cache; callers fire output 2 on false.
bool CInstExternalDll::LoadFromMemory()
{
    CSingleLock lock(&m_mutex, TRUE);
    FreeMemoryModule();
    if (!m_memoryMode)
        return true;
    CFile file;
    if (file.Open(m_path.GetString(), CFile::modeRead | CFile::shareDenyWrite)) {
        m_image.resize(static_cast<std::size_t>(file.GetLength()));
        if (file.Read(m_image.data(), static_cast<UINT>(m_image.size())) == m_image.size())
            m_module = MemoryLoadLibrary(m_image.data(), m_image.size());
    }
    if (m_module)
        return true;
    m_image.clear();
    m_memoryMode = false;
    return false;
}

// A trial load that leaves the component's own module and mode alone.
bool CInstExternalDll::CheckLoadsFromMemory()
{
    CFile file;
    if (!file.Open(m_path.GetString(), CFile::modeRead | CFile::shareDenyWrite))
        return false;
    std::vector<BYTE> image(static_cast<std::size_t>(file.GetLength()));
    if (file.Read(image.data(), static_cast<UINT>(image.size())) != image.size())
        return false;
    HMEMORYMODULE module = MemoryLoadLibrary(image.data(), image.size());
    MemoryFreeLibrary(module);
    // The handle is gone by now; comparing it with null just tells whether the load succeeded.
    return module != nullptr;
}

void CInstExternalDll::Unload()
{
    bool fromCache = false;
    CString path;
    {
        CSingleLock lock(&m_mutex, TRUE);
        // The component's own reference goes first, so that it does not keep the library alive
        // past the cache's unload.
        m_library.reset();
        m_libraryUnloaded = false;
        if (m_memoryMode) {
            FreeMemoryModule();
        } else {
            DllCache().Unload(m_path, SynthOf(GetEngine()));
            fromCache = true;
            path = m_path;
        }
        // Every output cell is emptied here, those of Value pairs too. The input cells stay, as
        // their blocks belong to the component, and serve the next call.
        std::fill(m_outputCells.begin(), m_outputCells.end(), 0);
    }
    // Done after the lock is released, with a copy of the path, since m_path may change in the
    // meantime.
    if (fromCache)
        NotifyUnloaded(path);
    SendOutputs(CallMode::Trigger);
}

// Takes m_pathLock rather than m_mutex, which a component inside the library holds for as long as
// its call lasts; the thread that unloads would otherwise wait for it.
bool CInstExternalDll::PathIs(const CString& path)
{
    std::lock_guard<std::mutex> lock(m_pathLock);
    return m_path == path;
}

// Writes under both locks, so that code holding either of them reads a whole path. Keep this
// order, m_mutex before m_pathLock, wherever both are needed.
void CInstExternalDll::SetPath(const CString& path)
{
    CSingleLock lock(&m_mutex, TRUE);
    std::lock_guard<std::mutex> pathLock(m_pathLock);
    m_path = path;
}

void CInstExternalDll::NotifyUnloaded(const CString& path)
{
    // Under the registry lock no component can be destroyed halfway; only
    // flags and queue entries change here, since another component may be
    // inside the library now, holding its own lock.
    std::lock_guard<std::mutex> registry(g_registryMutex);
    for (CInstExternalDll* other : g_registry) {
        if (other == this || other->GetEngine() != GetEngine() || !other->PathIs(path))
            continue;
        // The flag is set before the event is posted, so a call or a reading that comes ahead of
        // the event already sees it.
        other->m_libraryUnloaded = true;
        other->PostSyncEvent(std::make_unique<SyncEventBool>(true, 0));
    }
}

// The event is a mere prompt: what happened is recorded in m_libraryUnloaded, so its contents are
// not read.
void CInstExternalDll::HandleSyncEvent(SyncEvent* /*event*/)
{
    OnDllUnloaded();
}

void CInstExternalDll::OnDllUnloaded()
{
    if (m_memoryMode)
        return;
    {
        CSingleLock lock(&m_mutex, TRUE);
        ForgetUnloadedLibrary();
    }
    const int id = NewTriggerId();
    Fire(*this, 0, id);
    Fire(*this, 1, id);
}

// Empties the output cells that may point into the library's memory. The caller holds m_mutex.
void CInstExternalDll::ForgetLibraryCells()
{
    for (int k = 0; k < m_pairCount; ++k) {
        CConnectorIn* input = GetInput(kFixedPins + k);
        const auto pair = static_cast<std::size_t>(k);
        // A Value pair's cells point at the component's own Frame.
        m_outputCells[pair] = input && input->GetType() == ctValue ? m_inputCells[pair] : 0;
    }
}

void CInstExternalDll::ForgetUnloadedLibrary()
{
    // The exchange reads and clears the flag in one step, so a notice is acted on once, and one
    // that arrives later sets the flag again. The caller holds m_mutex.
    if (!m_libraryUnloaded.exchange(false) || m_memoryMode)
        return;
    // Loaded anew since the unload: the cells are of the library the cache holds.
    if (m_library && DllCache().Holds(m_path, m_library))
        return;
    m_library.reset();
    ForgetLibraryCells();
}

// ---- The call --------------------------------------------------------------------------------

void CInstExternalDll::CallDll(CallMode mode)
{
    // After a crash m_switchedOff is set, and further calls end here.
    if (!GetEngine() || m_switchedOff)
        return;
    bool available = false;
    bool found = false;
    {
        // Held until the function returns, since it gets raw pointers into the cell arrays: adding
        // or removing a pair meanwhile could move them or free a block in use.
        CSingleLock lock(&m_mutex, TRUE);
        ForgetUnloadedLibrary();
        void* address = nullptr;
        if (m_memoryMode) {
            available = m_module != nullptr;
            address = available ? MemoryGetProcAddress(m_module, m_function.GetString()) : nullptr;
        } else {
            std::shared_ptr<void> library;
            // The library's handle is fetched along with the address. If it differs from
            // m_library, the output cells date from another library and are emptied before the
            // call.
            address = DllCache().GetProc(m_path, m_function, available, &library);
            if (library != m_library) {
                // Cells of another library, or of none.
                ForgetLibraryCells();
                m_library = std::move(library);
            }
        }
        found = address != nullptr;
        if (found) {
            // The function works on the arrays themselves: what it writes to the output array is
            // what the R2L methods read later.
            CUserCall call{reinterpret_cast<UserFunction>(address), m_pairCount,
                           m_pairCount ? m_inputCells.data() : nullptr, m_pairCount ? m_outputCells.data() : nullptr};
            DWORD fault = 0;
            if (!CallWithCrashGuard(RunUserCall, &call, fault)) {
                m_switchedOff = true;
                // What the function left behind cannot be trusted.
                ForgetLibraryCells();
                char message[600];
                // A long path is cut to fit the buffer, with the closing zero in place.
                std::snprintf(message, sizeof message,
                              "External DLL: %s in %s crashed at address 0x%08lx; the component is switched off",
                              m_function.GetString(), m_path.GetString(), static_cast<unsigned long>(fault));
                OutputDebugStringA(message);
            }
            // Unloaded meanwhile: what the function returned goes with the library.
            ForgetUnloadedLibrary();
        }
    }
    // Sent with the lock released, the two flags ahead of the results. The results go out even
    // when the function was missing or crashed, with whatever the cells hold then.
    SetAvailable(available, NewTriggerId());
    SetFound(found, NewTriggerId());
    SendOutputs(mode);
}

void CInstExternalDll::SendOutputs(CallMode mode)
{
    // The two kinds of call serve different pairs: a trigger call fires the outputs that receivers
    // read back through the R2L methods, and a value call sends the Value pairs as events.
    if (mode == CallMode::Trigger) {
        const int id = NewTriggerId();
        for (int k = 0; k < m_pairCount; ++k) {
            if (GetOutput(kFixedPins + k)->GetType() != ctValue)
                Fire(*this, kFixedPins + k, id);
        }
        return;
    }
    IFrameValueHost* host = GetFrameValueHost();
    CSynth* synth = SynthOf(GetEngine());
    if (!host || !synth)
        return;
    struct CSend {
        int output;
        std::uintptr_t frame;
        std::vector<float> samples;
    };
    std::vector<CSend> sends;
    {
        CSingleLock lock(&m_mutex, TRUE);
        for (int k = 0; k < m_pairCount; ++k) {
            const std::uint32_t cell = m_inputCells[static_cast<std::size_t>(k)];
            if (!cell || GetInput(kFixedPins + k)->GetType() != ctValue)
                continue;
            // Read through the input cell, which the component sets itself, and with the holder's
            // count rather than the one in the block. The samples are copied, as the block may be
            // rewritten or freed once the lock is released.
            const CFrameHolder* holder = HolderOf(cell);
            const auto* samples = reinterpret_cast<const float*>(FrameBlockOf(cell) + 2);
            sends.push_back({kFixedPins + k, holder->frame, std::vector<float>(samples, samples + holder->count)});
        }
    }
    // Scheduled outside the lock: the heap's thread may be waiting for it.
    for (CSend& send : sends) {
        if (CConnectorOut* output = GetOutput(send.output))
            synth->ScheduleEvent(host->FrameEvent(send.frame, std::move(send.samples), output, synth->GetEngineTime()));
    }
}

// ---- Outputs ---------------------------------------------------------------------------------

bool CInstExternalDll::IsParameterOf(short index, int type) const
{
    // The getters ask this first and give 0, empty or null for a pair of another type, so that a
    // number is not followed as an address. The caller holds m_mutex, under which pairs and types
    // change.
    if (index < kFixedPins || index - kFixedPins >= m_pairCount)
        return false;
    CConnectorIn* input = GetInput(index);
    return input && input->GetType() == type;
}

// The index must have passed IsParameterOf, since no range is checked here. An unload is looked
// for first, because its event may still be waiting in the queue while the cell already points at
// freed memory.
std::uint32_t CInstExternalDll::OutputCell(short index)
{
    ForgetUnloadedLibrary();
    return m_outputCells[static_cast<std::size_t>(index - kFixedPins)];
}

bool CInstExternalDll::R2L_GetBoolean(int /*id*/, short index)
{
    switch (index) {
    case 0: return m_available;
    case 1: return m_found;
    case 2: return m_memoryMode;
    default: break;
    }
    CSingleLock lock(&m_mutex, TRUE);
    // Just the low byte counts, as a function that writes a one-byte bool leaves the other three
    // as they were: 0xCCCCCC00 reads as false.
    return IsParameterOf(index, ctBoolean) && (OutputCell(index) & 0xFF) != 0;
}

int CInstExternalDll::R2L_GetInt(int /*id*/, short index)
{
    CSingleLock lock(&m_mutex, TRUE);
    return IsParameterOf(index, ctInt) ? static_cast<int>(OutputCell(index)) : 0;
}

float CInstExternalDll::R2L_GetFloat(int /*id*/, short index)
{
    CSingleLock lock(&m_mutex, TRUE);
    if (!IsParameterOf(index, ctFloat))
        return 0.0f;
    const std::uint32_t bits = OutputCell(index);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

CString CInstExternalDll::R2L_GetString(int /*id*/, short index)
{
    CSingleLock lock(&m_mutex, TRUE);
    if (!IsParameterOf(index, ctString))
        return CString();
    // The text is copied while the lock is held, so the result does not depend on the library's
    // buffer.
    const char* text = BlockOf<const char>(OutputCell(index));
    return text ? CString(text) : CString();
}

// Puts a copy of the elements in the output's slot and returns its address; the slot owns it, so
// the reader must not free it. The slots grow on demand: index 7 makes the vector 8 long.
template <class T>
static T* HoldElements(std::vector<CTypedValueSlot>& slots, short index, std::uint32_t cell)
{
    if (slots.size() <= static_cast<std::size_t>(index))
        slots.resize(static_cast<std::size_t>(index) + 1);
    return slots[static_cast<std::size_t>(index)].Hold(ElementsOf<typename T::value_type>(cell));
}

IntArray* CInstExternalDll::R2L_GetIntArray(int /*id*/, short index)
{
    CSingleLock lock(&m_mutex, TRUE);
    const std::uint32_t cell = IsParameterOf(index, ctIntArray) ? OutputCell(index) : 0;
    return cell ? HoldElements<IntArray>(m_slots, index, cell) : nullptr;
}

FloatArray* CInstExternalDll::R2L_GetFloatArray(int /*id*/, short index)
{
    CSingleLock lock(&m_mutex, TRUE);
    const std::uint32_t cell = IsParameterOf(index, ctFloatArray) ? OutputCell(index) : 0;
    return cell ? HoldElements<FloatArray>(m_slots, index, cell) : nullptr;
}

StringArray* CInstExternalDll::R2L_GetStringArray(int /*id*/, short index)
{
    CSingleLock lock(&m_mutex, TRUE);
    // Read once: a reading may find the library unloaded and empty the cells.
    const std::uint32_t cell = IsParameterOf(index, ctStringArray) ? OutputCell(index) : 0;
    if (!cell)
        return nullptr;
    const auto* block = BlockOf<const std::uint32_t>(cell);
    StringArray texts;
    for (std::uint32_t i = 0; i < block[0]; ++i) {
        // A null pointer becomes an empty text rather than being skipped, so the positions match
        // the library's.
        const char* text = BlockOf<const char>(block[1 + i]);
        texts.push_back(text ? CString(text) : CString());
    }
    if (m_slots.size() <= static_cast<std::size_t>(index))
        m_slots.resize(static_cast<std::size_t>(index) + 1);
    return m_slots[static_cast<std::size_t>(index)].Hold(std::move(texts));
}

Gdiplus::Bitmap* CInstExternalDll::R2L_GetBitmap(int /*id*/, short index)
{
    CSingleLock lock(&m_mutex, TRUE);
    const std::uint32_t cell = IsParameterOf(index, ctBitmap) ? OutputCell(index) : 0;
    if (!cell)
        return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> bitmap = BitmapOfBlock(BlockOf<const std::uint32_t>(cell));
    if (m_slots.size() <= static_cast<std::size_t>(index))
        m_slots.resize(static_cast<std::size_t>(index) + 1);
    // A block that gives no bitmap also clears the slot, so the result of an earlier reading does
    // not linger there.
    if (!bitmap) {
        m_slots[static_cast<std::size_t>(index)].Clear();
        return nullptr;
    }
    return m_slots[static_cast<std::size_t>(index)].Hold(std::move(bitmap));
}

REGISTER_COMPONENT_CLASS(CInstExternalDll, CreateComponentOf<CInstExternalDll>);
