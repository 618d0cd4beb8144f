#include "model/BitmapTable.h"

#include "model/RunMode.h"

#include <algorithm>

namespace {

// A slot's image is read in pieces, so a damaged length fails at the end of
// the data instead of allocating what it claims.
constexpr UINT kReadPiece = 64 * 1024;

std::vector<BYTE> ReadImage(CArchive& ar, int length)
{
    std::vector<BYTE> image;
    while (length > 0) {
        const UINT piece = std::min(static_cast<UINT>(length), kReadPiece);
        const std::size_t at = image.size();
        image.resize(at + piece);
        if (ar.Read(image.data() + at, piece) != piece)
            throw CArchiveException(CArchiveException::endOfFile);
        length -= static_cast<int>(piece);
    }
    return image;
}

} // namespace

void CBitmapTable::Load(CArchive& ar)
{
    int count = 0;
    ar >> count;
    for (int slot = 0; slot < count; ++slot) {
        int length = 0;
        ar >> length;
        if (length < 0)
            throw CArchiveException(CArchiveException::badSchema);
        if (length > 0)
            m_entries.push_back(std::make_unique<CBitmapEntry>(ReadImage(ar, length)));
    }
}

void CBitmapTable::Save(CArchive& ar) const
{
    ar << GetCount();
    for (const auto& entry : m_entries) {
        if (entry->m_references <= 0 || entry->m_image.empty()) {
            ar << 0;
            continue;
        }
        ar << static_cast<int>(entry->m_image.size());
        ar.Write(entry->m_image.data(), static_cast<UINT>(entry->m_image.size()));
    }
}

CBitmapEntry* CBitmapTable::GetAt(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    CBitmapEntry* entry = m_entries[static_cast<std::size_t>(index)].get();
    ++entry->m_references;
    return entry;
}

bool CBitmapTable::Release(CBitmapEntry* entry)
{
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& listed) { return listed.get() == entry; });
    if (found == m_entries.end())
        return false;
    if (entry->m_references > 0)
        --entry->m_references;
    if (entry->m_references > 0)
        return false;
    if (IsPluginOrExportRunMode())
        m_entries.erase(found);
    return true;
}

void CBitmapTable::CollectUnused()
{
    std::erase_if(m_entries, [](const auto& entry) { return entry->m_references <= 0; });
}

int CBitmapTable::IndexOf(const CBitmapEntry* entry) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].get() == entry)
            return static_cast<int>(i);
    return 0;
}
