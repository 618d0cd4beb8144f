#include "platform/GifEncoder.h"

#include <algorithm>
#include <unordered_map>

namespace Gdiplus {

namespace {

constexpr int kMaxColours = 256;
constexpr int kMaxCodeBits = 12;
// The fixed palette's levels per channel: 6 x 7 x 6 = 252 colours, green
// finer because the eye is most sensitive to it.
constexpr int kRedLevels = 6, kGreenLevels = 7, kBlueLevels = 6;

bool IsTransparent(ARGB pixel)
{
    return (pixel >> 24) < 128;
}

int Level(int value, int levels)
{
    return (value * (levels - 1) + 127) / 255;
}

BYTE LevelValue(int level, int levels)
{
    return static_cast<BYTE>((level * 255 + (levels - 1) / 2) / (levels - 1));
}

// The palette (RGB triples) and each pixel's index into it.
struct Indexed {
    std::vector<BYTE> palette;
    std::vector<BYTE> indexes;
    int transparent = -1;
};

Indexed IndexPixels(const ARGB* pixels, std::size_t count)
{
    Indexed out;
    out.indexes.resize(count);
    bool anyTransparent = false;
    std::unordered_map<ARGB, int> exact;
    for (std::size_t i = 0; i < count; ++i) {
        if (IsTransparent(pixels[i])) {
            anyTransparent = true;
            continue;
        }
        // One more than the table holds is enough to know they do not fit.
        const ARGB rgb = pixels[i] & 0xFFFFFF;
        if (exact.size() <= kMaxColours)
            exact.emplace(rgb, static_cast<int>(exact.size()));
    }
    const int room = kMaxColours - (anyTransparent ? 1 : 0);
    const bool fits = static_cast<int>(exact.size()) <= room;
    if (fits) {
        out.palette.resize(exact.size() * 3);
        for (const auto& [rgb, index] : exact) {
            out.palette[index * 3] = static_cast<BYTE>(rgb >> 16);
            out.palette[index * 3 + 1] = static_cast<BYTE>(rgb >> 8);
            out.palette[index * 3 + 2] = static_cast<BYTE>(rgb);
        }
    } else {
        for (int r = 0; r < kRedLevels; ++r)
            for (int g = 0; g < kGreenLevels; ++g)
                for (int b = 0; b < kBlueLevels; ++b)
                    out.palette.insert(out.palette.end(), {LevelValue(r, kRedLevels), LevelValue(g, kGreenLevels),
                                                           LevelValue(b, kBlueLevels)});
    }
    if (anyTransparent) {
        out.transparent = static_cast<int>(out.palette.size() / 3);
        out.palette.insert(out.palette.end(), {0, 0, 0});
    }
    for (std::size_t i = 0; i < count; ++i) {
        const ARGB p = pixels[i];
        if (IsTransparent(p)) {
            out.indexes[i] = static_cast<BYTE>(out.transparent);
        } else if (fits) {
            out.indexes[i] = static_cast<BYTE>(exact.at(p & 0xFFFFFF));
        } else {
            const int r = Level((p >> 16) & 0xFF, kRedLevels), g = Level((p >> 8) & 0xFF, kGreenLevels),
                      b = Level(p & 0xFF, kBlueLevels);
            out.indexes[i] = static_cast<BYTE>((r * kGreenLevels + g) * kBlueLevels + b);
        }
    }
    return out;
}

// Codes of growing width packed from the low bit up, in sub-blocks of at
// most 255 bytes.
class CodeWriter {
public:
    explicit CodeWriter(std::vector<BYTE>& out) : m_out(out) {}
    void Put(int code, int bits)
    {
        m_bits |= static_cast<unsigned long>(code) << m_count;
        m_count += bits;
        while (m_count >= 8) {
            Byte(static_cast<BYTE>(m_bits & 0xFF));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    void Finish()
    {
        if (m_count > 0)
            Byte(static_cast<BYTE>(m_bits & 0xFF));
        FlushBlock();
        m_out.push_back(0); // the block terminator
    }

private:
    void Byte(BYTE b)
    {
        m_block.push_back(b);
        if (m_block.size() == 255)
            FlushBlock();
    }
    void FlushBlock()
    {
        if (m_block.empty())
            return;
        m_out.push_back(static_cast<BYTE>(m_block.size()));
        m_out.insert(m_out.end(), m_block.begin(), m_block.end());
        m_block.clear();
    }

    std::vector<BYTE>& m_out;
    std::vector<BYTE> m_block;
    unsigned long m_bits = 0;
    int m_count = 0;
};

// Variable-width LZW over the indexes; the table starts again with a clear
// code when its 4096 codes are used up.
void CompressIndexes(const std::vector<BYTE>& indexes, int minCodeBits, std::vector<BYTE>& out)
{
    const int clear = 1 << minCodeBits, end = clear + 1;
    CodeWriter writer(out);
    std::unordered_map<unsigned, int> table; // (prefix code << 8 | next index) -> code
    int next = end + 1, bits = minCodeBits + 1;
    writer.Put(clear, bits);
    int prefix = -1;
    for (BYTE index : indexes) {
        if (prefix < 0) {
            prefix = index;
            continue;
        }
        const unsigned key = static_cast<unsigned>(prefix) << 8 | index;
        const auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        writer.Put(prefix, bits);
        if (next < (1 << kMaxCodeBits)) {
            table.emplace(key, next);
            // The reader widens its codes once the next code needs the bit.
            if (next == (1 << bits) && bits < kMaxCodeBits)
                ++bits;
            ++next;
        } else {
            writer.Put(clear, bits);
            table.clear();
            next = end + 1;
            bits = minCodeBits + 1;
        }
        prefix = index;
    }
    if (prefix >= 0) {
        writer.Put(prefix, bits);
        // The reader adds an entry for that code too and may widen for it.
        if (next == (1 << bits) && bits < kMaxCodeBits)
            ++bits;
    }
    writer.Put(end, bits);
    writer.Finish();
}

void Word(std::vector<BYTE>& out, int value)
{
    out.push_back(static_cast<BYTE>(value & 0xFF));
    out.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
}

} // namespace

std::vector<BYTE> EncodeGif(const ARGB* pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return {};
    const Indexed image = IndexPixels(pixels, static_cast<std::size_t>(width) * height);
    // The colour table holds a power of two of at least two entries.
    const int colours = static_cast<int>(image.palette.size() / 3);
    int tableBits = 1;
    while ((1 << tableBits) < colours)
        ++tableBits;
    std::vector<BYTE> out = {'G', 'I', 'F', '8', '9', 'a'};
    Word(out, width);
    Word(out, height);
    out.push_back(static_cast<BYTE>(0x80 | (tableBits - 1) << 4 | (tableBits - 1))); // global table, its size
    out.push_back(0);                                                                // background colour index
    out.push_back(0);                                                                // square pixels
    out.insert(out.end(), image.palette.begin(), image.palette.end());
    out.resize(out.size() + ((1 << tableBits) - colours) * 3, 0);
    if (image.transparent >= 0) {
        // Graphic control: transparent colour flag, no delay, its index.
        out.insert(out.end(), {0x21, 0xF9, 0x04, 0x01, 0, 0, static_cast<BYTE>(image.transparent), 0});
    }
    out.push_back(0x2C); // the image, at 0, 0, the screen's size, no local table
    Word(out, 0);
    Word(out, 0);
    Word(out, width);
    Word(out, height);
    out.push_back(0);
    const int minCodeBits = std::max(2, tableBits);
    out.push_back(static_cast<BYTE>(minCodeBits));
    CompressIndexes(image.indexes, minCodeBits, out);
    out.push_back(0x3B);
    return out;
}

} // namespace Gdiplus
