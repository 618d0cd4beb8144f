#include "model/VideoFrame.h"

#include <cstring>
#include <new>

namespace {

// Bytes past the last row that belong to the frame: the scalers and colour
// converters of the video libraries read whole SIMD vectors, the last of
// which may reach up to this far beyond the last pixel.
constexpr std::size_t kSimdPadding = 64;

} // namespace

CVideoFrame::CVideoFrame(int rows, int cols, int type)
{
    Create(rows, cols, type);
}

CVideoFrame CVideoFrame::Wrap(int rows, int cols, int type, std::uint8_t* data, std::size_t step,
                              std::shared_ptr<void> keeper)
{
    CVideoFrame frame;
    if (rows <= 0 || cols <= 0 || !data || !IsFrameType(type))
        return frame;
    frame.m_rows = rows;
    frame.m_cols = cols;
    frame.m_type = type;
    frame.m_step = step;
    frame.m_data = data;
    frame.m_pixels = std::move(keeper);
    return frame;
}

void CVideoFrame::Create(int rows, int cols, int type)
{
    if (rows <= 0 || cols <= 0 || !IsFrameType(type)) {
        Release();
        return;
    }
    if (m_rows == rows && m_cols == cols && m_type == type && m_pixels && m_pixels.use_count() == 1)
        return;
    const std::size_t step = static_cast<std::size_t>(cols) * ChannelsOf(type);
    const std::size_t size = step * static_cast<std::size_t>(rows);
    std::shared_ptr<std::uint8_t[]> pixels(new (std::nothrow) std::uint8_t[size + kSimdPadding]());
    if (!pixels) {
        Release();
        return;
    }
    m_rows = rows;
    m_cols = cols;
    m_type = type;
    m_step = step;
    m_data = pixels.get();
    m_pixels = std::move(pixels);
}

CVideoFrame CVideoFrame::Clone() const
{
    CVideoFrame copy;
    if (Empty())
        return copy;
    copy.Create(m_rows, m_cols, m_type);
    if (copy.Empty())
        return copy;
    for (int row = 0; row < m_rows; ++row)
        std::memcpy(copy.Row(row), Row(row), copy.m_step);
    return copy;
}
