#pragma once

// A video frame as Bitmap connectors carry it besides bitmaps: rows of
// 8-bit pixels with 1 to 4 interleaved channels (blue, green, red, then a
// fourth), a row step in bytes and pixels shared by reference. Copies and
// assignments share the pixels, as the vision library's matrices do; Clone
// makes a frame with pixels of its own. The element type is the vision
// library's code for 8-bit pixels with n channels: (n - 1) * 8.
//
// A frame is used by one thread at a time (the thread of the trigger or the
// pull that made it); the sharing count is the only thing that may be
// touched from two threads.

#include <cstddef>
#include <cstdint>
#include <memory>

class CVideoFrame {
public:
    static constexpr int kType8UC1 = 0;
    static constexpr int kType8UC3 = 16;
    static constexpr int kType8UC4 = 24;

    static constexpr int TypeOf(int channels) { return (channels - 1) * 8; }
    static constexpr int ChannelsOf(int type) { return (type >> 3) + 1; }
    // Only 8-bit element types with 1 to 4 channels are frames.
    static constexpr bool IsFrameType(int type) { return (type & 7) == 0 && type >= 0 && type <= kType8UC4; }

    CVideoFrame() = default;
    // A frame with zeroed pixels of its own, rows of cols * channels bytes.
    CVideoFrame(int rows, int cols, int type);

    // A frame over pixels someone else keeps (a capture buffer): keeper, when
    // given, keeps them alive as long as a frame shares them; without one
    // they are valid only as long as their owner says.
    static CVideoFrame Wrap(int rows, int cols, int type, std::uint8_t* data, std::size_t step,
                            std::shared_ptr<void> keeper = nullptr);

    // Gives the frame pixels of its own of that size and type, unless it
    // has them already and shares them with no other frame.
    void Create(int rows, int cols, int type);
    void Release() { *this = CVideoFrame(); }
    CVideoFrame Clone() const;

    bool Empty() const { return !m_data || m_rows <= 0 || m_cols <= 0; }
    int Rows() const { return m_rows; }
    int Cols() const { return m_cols; }
    int Type() const { return m_type; }
    int Channels() const { return ChannelsOf(m_type); }
    std::size_t Step() const { return m_step; }
    std::uint8_t* Data() const { return m_data; }
    std::uint8_t* Row(int row) const { return m_data + static_cast<std::size_t>(row) * m_step; }
    // Whether both frames look at the same pixels.
    bool SharesPixelsWith(const CVideoFrame& other) const { return m_data && m_data == other.m_data; }

private:
    int m_rows = 0;
    int m_cols = 0;
    int m_type = kType8UC1;
    std::size_t m_step = 0;
    std::uint8_t* m_data = nullptr;
    std::shared_ptr<void> m_pixels; // keeps m_data alive; null for wrapped pixels without a keeper
};
