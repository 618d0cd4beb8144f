/*
 * Holds a schematic's images in a table where users refer to an image by its index or entry
 * pointer and count their references. An entry keeps the image bytes for saving, the picture
 * decoded from them, and a premultiplied copy for drawing and comparing. Images that look alike
 * share one entry. Load and Save keep the order of the entries, because the index is what
 * identifies an image. Around a save, StashForSave takes unused entries out and RestoreStash puts
 * them back in their old places.
 */
#include "model/BitmapTable.h"

#include "drawing/DrawImages.h"
#include "model/RunMode.h"
#include "platform/File.h"
#include "platform/Stream.h"
#include "platform/Utf16.h"

#include <algorithm>

using namespace Gdiplus;

namespace {

// How a file's orientation property (the first byte of its value) is undone.
struct OrientationRow {
    BYTE orientation;
    RotateFlipType turn;
};

// Values without a row, such as 1 for an upright image, leave the image alone. Value 6 turns it by
// 90 degrees, so 40 x 30 pixels become 30 x 40.
constexpr OrientationRow kOrientations[] = {
    {2, RotateNoneFlipX},  {3, Rotate180FlipNone}, {4, Rotate180FlipX},    {5, Rotate90FlipX},
    {6, Rotate90FlipNone}, {7, Rotate270FlipX},    {8, Rotate270FlipNone},
};

void ApplyOrientation(Bitmap& image)
{
    const UINT size = image.GetPropertyItemSize(PropertyTagOrientation);
    if (size == 0)
        return;
    // The size covers the item and its value. item->value points into this buffer, which must
    // therefore outlive the read below.
    std::vector<BYTE> buffer(size);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    if (image.GetPropertyItem(PropertyTagOrientation, size, item) != Ok || item->length == 0)
        return;
    const BYTE orientation = *static_cast<const BYTE*>(item->value);
    for (const OrientationRow& row : kOrientations)
        if (row.orientation == orientation)
            image.RotateFlip(row.turn);
}

// The image encoded as PNG; empty when that fails.
std::vector<BYTE> EncodePng(Bitmap& image)
{
    CLSID png;
    if (GetEncoderClsid("image/png", png) < 0)
        return {};
    IStream* stream = SHCreateMemStream(nullptr, 0);
    if (!stream)
        return {};
    std::vector<BYTE> bytes;
    if (image.Save(stream, &png) == Ok)
        bytes = ReadWholeStream(stream);
    stream->Release();
    return bytes;
}

// One transparent pixel, for a used entry that has no image of its own.
const std::vector<BYTE>& EmptyPicturePng()
{
    static const std::vector<BYTE> png = [] {
        Bitmap pixel(1, 1, PixelFormat32bppARGB);
        return EncodePng(pixel);
    }();
    return png;
}

std::unique_ptr<Bitmap> DecodeImage(const std::vector<BYTE>& bytes)
{
    IStream* stream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
    if (!stream)
        return nullptr;
    std::unique_ptr<Bitmap> image(Bitmap::FromStream(stream));
    stream->Release();
    return image;
}

// A premultiplied copy of the whole image; null when the image has no pixels.
std::unique_ptr<Bitmap> PremultipliedCopy(const Bitmap& image)
{
    // A decoder can hand back a bitmap object without pixels, so callers test for null here
    // instead of trusting that the object exists.
    if (!image.Surface())
        return nullptr;
    std::unique_ptr<Bitmap> copy(image.Clone(
        Rect(0, 0, static_cast<INT>(image.GetWidth()), static_cast<INT>(image.GetHeight())), PixelFormat32bppPARGB));
    return copy && copy->Surface() ? std::move(copy) : nullptr;
}

// The image's pixels laid over opaque white, as RGB words.
bool PixelsOverWhite(Bitmap& image, std::vector<DWORD>& pixels)
{
    BitmapData data{};
    if (image.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &data) != Ok)
        return false;
    pixels.resize(static_cast<std::size_t>(data.Width) * data.Height);
    for (UINT y = 0; y < data.Height; ++y) {
        const auto* row = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
        for (UINT x = 0; x < data.Width; ++x) {
            // Premultiplied: white shows through by what the alpha leaves.
            const DWORD p = row[x], clear = 255 - (p >> 24);
            // A half transparent red with alpha 128 is stored as 128, 0, 0. With clear = 127 it
            // becomes 255, 127, 127. No channel overflows into the next, since a premultiplied
            // channel is at most its alpha. The alpha itself is dropped, so full transparency
            // equals opaque white.
            const auto over = [&](int shift) { return (((p >> shift) & 0xFF) + clear) << shift; };
            pixels[static_cast<std::size_t>(y) * data.Width + x] = over(16) | over(8) | over(0);
        }
    }
    image.UnlockBits(&data);
    return true;
}

} // namespace

std::vector<BYTE> ReadImageBytes(CArchive& ar, int length)
{
    // In pieces, so a damaged length fails at the end of the data instead
    // of allocating what it claims.
    constexpr UINT kReadPiece = 64 * 1024;
    std::vector<BYTE> image;
    while (length > 0) {
        // A length of 150000 is read as 65536, 65536 and 18928 bytes. A length of zero or less
        // reads nothing and gives an empty vector.
        const UINT piece = std::min(static_cast<UINT>(length), kReadPiece);
        const std::size_t at = image.size();
        image.resize(at + piece);
        if (ar.Read(image.data() + at, piece) != piece)
            throw CArchiveException(CArchiveException::endOfFile);
        length -= static_cast<int>(piece);
    }
    return image;
}

// ---- CBitmapEntry -------------------------------------------------------------------

CBitmapEntry::CBitmapEntry(std::unique_ptr<Bitmap> image) : m_drawing(std::move(image))
{
    // Sets only the drawing. GetImageBytes has nothing to encode from it, so AddImage also fills
    // m_source.
    if (m_drawing) {
        m_width = static_cast<int>(m_drawing->GetWidth());
        m_height = static_cast<int>(m_drawing->GetHeight());
    }
}

CBitmapEntry::CBitmapEntry(const CString& path) : m_path(path)
{
    LoadFromFile();
}

CBitmapEntry::~CBitmapEntry() = default;

std::unique_ptr<CBitmapEntry> CBitmapEntry::FromImageBytes(std::vector<BYTE> bytes)
{
    std::unique_ptr<CBitmapEntry> entry(new CBitmapEntry());
    entry->TakeImageBytes(std::move(bytes));
    return entry;
}

void CBitmapEntry::LoadFromFile()
{
    // A missing file leaves the entry as it was. A file that exists but cannot be decoded clears
    // the drawing only; bytes taken earlier stay.
    if (!FileExists(m_path))
        return;
    m_drawing.reset();
    const std::u16string name = Cp1252ToUtf16(m_path);
    Bitmap loaded(name.c_str(), TRUE);
    if (!loaded.Surface())
        return;
    ApplyOrientation(loaded);
    // Read after the turn, which may have swapped width and height.
    m_width = static_cast<int>(loaded.GetWidth());
    m_height = static_cast<int>(loaded.GetHeight());
    // The turned pixels are encoded again, so the saved bytes are an upright PNG whatever format
    // the file had.
    TakeImageBytes(EncodePng(loaded));
}

void CBitmapEntry::TakeImageBytes(std::vector<BYTE> bytes)
{
    // Kept even when decoding fails, so that Save can write them back unchanged. Width and height
    // then keep their former values.
    m_imageBytes = std::move(bytes);
    m_source = DecodeImage(m_imageBytes);
    m_drawing = m_source ? PremultipliedCopy(*m_source) : nullptr;
    if (m_drawing) {
        m_width = static_cast<int>(m_drawing->GetWidth());
        m_height = static_cast<int>(m_drawing->GetHeight());
    }
}

std::vector<BYTE> CBitmapEntry::GetImageBytes() const
{
    // The original bytes come first, which avoids a new encoding. Only an entry without them, as
    // AddImage makes, is encoded from m_source, anew at each call.
    if (!m_imageBytes.empty())
        return m_imageBytes;
    return m_source && m_source->Surface() ? EncodePng(*m_source) : std::vector<BYTE>();
}

bool CBitmapEntry::IsSameImage(const CBitmapEntry& other) const
{
    // An entry without a drawing matches nothing, not even itself, so undecodable images are never
    // merged.
    return m_drawing && other.m_drawing && ImagesEqual(m_drawing.get(), other.m_drawing.get());
}

bool ImagesEqual(Bitmap* a, Bitmap* b)
{
    if (!a || !b || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight())
        return false;
    // Each image is unlocked again before the next is locked, so a and b may be the same bitmap.
    std::vector<DWORD> pixelsA, pixelsB;
    return PixelsOverWhite(*a, pixelsA) && PixelsOverWhite(*b, pixelsB) && pixelsA == pixelsB;
}

// ---- CBitmapTable -------------------------------------------------------------------

CBitmapTable::CBitmapTable() = default;

CBitmapTable::~CBitmapTable() = default;

void CBitmapTable::Load(CArchive& ar)
{
    int count = 0;
    ar >> count;
    for (int slot = 0; slot < count; ++slot) {
        int length = 0;
        ar >> length;
        // ReadImageBytes would take a negative length for an empty image, and the damage would go
        // unnoticed.
        if (length < 0)
            throw CArchiveException(CArchiveException::badSchema);
        // Empty slots take no index: lengths 10, 0, 20 give entries 0 and 1.
        if (length == 0)
            continue;
        auto entry = std::unique_ptr<CBitmapEntry>(new CBitmapEntry());
        entry->TakeImageBytes(ReadImageBytes(ar, length));
        m_entries.push_back(std::move(entry));
    }
}

void CBitmapTable::Save(CArchive& ar) const
{
    // Counts unused entries too, since each still writes a length of 0. Indexes survive a load
    // only if those entries were taken out first, as StashForSave does.
    ar << GetCount();
    for (const auto& entry : m_entries) {
        // A used entry never becomes an empty slot, which a load skips and
        // which would move every later image to the index before: an image
        // that could not be decoded is written back as it was read, one that
        // has no bytes at all as an empty picture.
        std::vector<BYTE> image;
        if (entry->m_references > 0) {
            image = entry->GetImageBytes();
            if (image.empty())
                image = EmptyPicturePng();
        }
        ar << static_cast<int>(image.size());
        if (!image.empty())
            ar.Write(image.data(), static_cast<UINT>(image.size()));
    }
}

CBitmapEntry* CBitmapTable::GetAt(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    CBitmapEntry* entry = m_entries[static_cast<std::size_t>(index)].get();
    // The caller now holds a reference and gives it back with Release. GetBitmap looks up the
    // drawing without counting.
    ++entry->m_references;
    return entry;
}

Bitmap* CBitmapTable::GetBitmap(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_entries[static_cast<std::size_t>(index)]->GetDrawingBitmap();
}

int CBitmapTable::IndexOf(const CBitmapEntry* entry) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].get() == entry)
            return static_cast<int>(i);
    return 0;
}

int CBitmapTable::Find(Bitmap* image) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (ImagesEqual(m_entries[i]->GetDrawingBitmap(), image))
            return static_cast<int>(i);
    return -1;
}

CBitmapEntry* CBitmapTable::Add(std::unique_ptr<CBitmapEntry> entry)
{
    if (!entry)
        return nullptr;
    // On a match the new entry is destroyed and the listed one returned, so callers must use the
    // result and not a pointer they kept. An entry that had dropped to no references comes back
    // into use this way.
    for (const auto& listed : m_entries)
        if (listed->IsSameImage(*entry)) {
            ++listed->m_references;
            return listed.get();
        }
    entry->m_references = 1;
    // The vector holds owning pointers, so entry addresses stay valid when it grows or is
    // reordered.
    m_entries.push_back(std::move(entry));
    return m_entries.back().get();
}

CBitmapEntry* CBitmapTable::AddFile(const CString& path)
{
    if (!FileExists(path))
        return nullptr;
    return Add(std::make_unique<CBitmapEntry>(path));
}

CBitmapEntry* CBitmapTable::AddImage(std::unique_ptr<Bitmap>& image)
{
    if (!image)
        return nullptr;
    // When an equal image is listed, the caller keeps its bitmap. Otherwise ownership moves to the
    // entry and the caller's pointer becomes null.
    const int found = Find(image.get());
    if (found >= 0)
        return GetAt(found);
    // Must be copied before the move below empties image.
    std::unique_ptr<Bitmap> source = PremultipliedCopy(*image);
    auto entry = std::make_unique<CBitmapEntry>(std::move(image));
    entry->m_source = std::move(source);
    entry->m_references = 1;
    m_entries.push_back(std::move(entry));
    return m_entries.back().get();
}

bool CBitmapTable::Release(CBitmapEntry* entry)
{
    // Compares addresses before touching the entry, so a pointer that is no longer listed just
    // gives false.
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& listed) { return listed.get() == entry; });
    if (found == m_entries.end())
        return false;
    if (entry->m_references > 0)
        --entry->m_references;
    if (entry->m_references > 0)
        return false;
    // Erasing destroys the entry and moves later indexes down by one. In other run modes it stays
    // listed without references until CollectUnused, and indexes hold.
    if (IsPluginOrExportRunMode())
        m_entries.erase(found);
    return true;
}

void CBitmapTable::CollectUnused(bool deleteEntries)
{
    // Stable, so the used entries keep their order among themselves.
    auto unused = std::stable_partition(m_entries.begin(), m_entries.end(),
                                        [](const auto& entry) { return entry->m_references > 0; });
    if (!deleteEntries)
        std::move(unused, m_entries.end(), std::back_inserter(m_setAside));
    m_entries.erase(unused, m_entries.end());
}

void CBitmapTable::StashForSave()
{
    // The full order is noted before the unused entries leave. With A, B, C and B unused, the
    // stash holds A, B, C, the table A, C, and m_setAside B.
    m_stash.clear();
    for (const auto& entry : m_entries)
        m_stash.push_back(entry.get());
    CollectUnused(false);
}

void CBitmapTable::RestoreStash()
{
    // Continuing that example, owned is A, C, B and the stash order makes it A, B, C again. An
    // entry erased meanwhile is not found and is skipped; its stashed pointer is only compared,
    // never followed.
    std::vector<std::unique_ptr<CBitmapEntry>> owned;
    for (auto* list : {&m_entries, &m_setAside})
        for (auto& entry : *list)
            owned.push_back(std::move(entry));
    m_entries.clear();
    m_setAside.clear();
    for (CBitmapEntry* entry : m_stash) {
        const auto found =
            std::find_if(owned.begin(), owned.end(), [&](const auto& candidate) { return candidate.get() == entry; });
        // Leaves a null in owned, by which the last loop tells placed entries from new ones.
        if (found != owned.end())
            m_entries.push_back(std::move(*found));
    }
    // Entries that came while stashed stay, after the others.
    for (auto& entry : owned)
        if (entry)
            m_entries.push_back(std::move(entry));
    m_stash.clear();
}

CBitmapTable& GlobalBitmapTable()
{
    static CBitmapTable table;
    return table;
}
