#pragma once

// Type 661: plays a video file with libvlc and offers its pictures on
// output 0, as a bitmap and as a video frame (four 8-bit channels, blue,
// green, red, unused) for the vision components. libvlc renders each
// picture into a 32-bit buffer of the component on its video thread and
// announces it with a sync event; the GUI thread then copies the picture
// into the frame and fires the outputs. In step mode the video runs on and
// each request lets exactly the next picture through.
//
// Inputs: 0 path, 1 and 2 unused Ints, 3 open and play, 4 next frame,
// 5 pause and resume, 6 stop, 7 step mode, 8 request one picture (step
// mode), 9 mute. Outputs: 0 the picture, 1 state (0 stopped or ended,
// 1 playing, 2 paused), 2 position in percent.
//
// Threads: the video callbacks run on libvlc's thread and hold the buffers'
// lock from lock to unlock; the GUI thread takes it to copy the shown
// buffer and Stop to clear m_playing. The flags that thread reads are atomics.

#include "components/media/VlcPlayer.h"
#include "engine/SyncTarget.h"
#include "model/Inst.h"
#include "model/VideoFrame.h"
#include "platform/Sync.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Gdiplus {
class Bitmap;
}

class CInstVlcVideoStreamIn : public CInst, public CSyncTarget {
public:
    static constexpr short kTypeId = 661;
    static constexpr int kMaxWidth = 1600, kMaxHeight = 1200;

    CInstVlcVideoStreamIn(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstVlcVideoStreamIn() override;

    CString GetName() override { return "VLC Video In"; }
    CString GetDescription() override { return "Plays a video file with libvlc as pictures"; }
    DWORD GetRequiredDlls() override;
    bool IsInputActive(int) override { return false; }
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    Gdiplus::Bitmap* R2L_GetBitmap(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void HandleSyncEvent(SyncEvent* event) override;
    CVideoFrame* R2L_GetMat(int id, short output) override;

    // The player's position, 0 to 1 (0 without a player).
    float GetPosition() const { return m_player ? m_player->GetPosition() : 0.0f; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

private:
    struct FrameBuffers {
        std::vector<std::uint8_t> shown;   // the pictures to show
        std::vector<std::uint8_t> discard; // the pictures step mode does not take
        CMutex lock;
        CInstVlcVideoStreamIn* owner;
    };
    static void* LockPicture(void* buffers, void** planes);
    static void UnlockPicture(void* buffers, void* picture, void* const* planes);

    bool CheckLibrary();
    void Open(const CString& location);
    void SetupVideoBuffers();
    void DropBuffers();
    void Stop();
    int PlayerState() const;
    void UpdateState();
    void UpdateOutputs();

    std::unique_ptr<FrameBuffers> m_buffers;
    std::unique_ptr<Gdiplus::Bitmap> m_bitmap; // over m_buffers->shown
    std::unique_ptr<CVideoFrame> m_frame;      // a copy of the last announced picture
    std::unique_ptr<CVlcPlayer> m_player;
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_stepMode{false};
    std::atomic<bool> m_frameRequested{false};
    int m_width = 0;
    int m_height = 0;
    int m_state = 0;
    float m_position = 0.0f;
};
