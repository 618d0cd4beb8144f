/*
 * Plays a clip through a CVlcPlayer whose pictures land in a shared buffer, and passes them on
 * from the GUI thread. Trigger 3 runs Open, which measures the clip, creates the player, sets up
 * the buffers and starts playback. From then on libvlc calls LockPicture and UnlockPicture around
 * each picture; UnlockPicture posts a sync event, and HandleSyncEvent copies the picture and fires
 * the outputs. The bitmap and the callbacks point into m_buffers, so the player and the bitmap
 * must go before the buffers do.
 */
#include "components/media/InstVlcVideoStreamIn.h"

#include "components/data/memory/MemPins.h"
#include "engine/OptionalDlls.h"
#include "engine/SyncEvent.h"
#include "model/ComponentFactory.h"
#include "platform/GdiplusScanBitmap.h"
#include "platform/VlcLibrary.h"

#include <algorithm>
#include <cstring>

REGISTER_COMPONENT_CLASS(CInstVlcVideoStreamIn, CreateComponentOf<CInstVlcVideoStreamIn>);

CInstVlcVideoStreamIn::CInstVlcVideoStreamIn(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

CInstVlcVideoStreamIn::~CInstVlcVideoStreamIn()
{
    if (m_player)
        Stop();
    // The player goes first: its video thread may still hold the buffers.
    m_player.reset();
    // The bitmap draws from the shown buffer's memory, so it is released before m_buffers.
    m_bitmap.reset();
    m_frame.reset();
    m_buffers.reset();
}

DWORD CInstVlcVideoStreamIn::GetRequiredDlls()
{
    return rdVlc;
}

int CInstVlcVideoStreamIn::R2L_GetInt(int /*id*/, short index)
{
    return index == 1 ? m_state : 0;
}

float CInstVlcVideoStreamIn::R2L_GetFloat(int /*id*/, short index)
{
    return index == 2 ? m_position : 0.0f;
}

Gdiplus::Bitmap* CInstVlcVideoStreamIn::R2L_GetBitmap(int /*id*/, short /*index*/)
{
    return m_bitmap.get();
}

CVideoFrame* CInstVlcVideoStreamIn::R2L_GetMat(int /*id*/, short /*output*/)
{
    // Null until an open has set up the buffers; HandleSyncEvent refreshes the contents.
    return m_frame.get();
}

bool CInstVlcVideoStreamIn::CheckLibrary()
{
    if (!CheckOptionalDlls(OptionalDllGroup::VlcVideo, true, true))
        return false;
    // The group check can pass and GetVlc still return null; the group is then reported as missing
    // too.
    if (GetVlc())
        return true;
    ReportOptionalDllGroupMissing(OptionalDllGroup::VlcVideo);
    return false;
}

void CInstVlcVideoStreamIn::L2R_TriggerId(int id, short index)
{
    if (!CheckLibrary())
        return;
    // Opening comes before the player check because it creates the player. Step mode is pulled
    // first so that the first picture already obeys it, mute afterwards because Open replaces the
    // player.
    if (index == 3) {
        m_stepMode = PullBoolean(*this, 7, id);
        Open(PullString(*this, 0, id));
        if (m_player)
            m_player->SetMute(PullBoolean(*this, 9, id));
        UpdateState();
        return;
    }
    if (!m_player)
        return;
    switch (index) {
    case 4:
        m_player->NextFrame();
        if (m_playing)
            m_frameRequested = true;
        UpdateState();
        break;
    case 5:
        m_player->Pause();
        UpdateState();
        break;
    case 6:
        Stop();
        UpdateState();
        break;
    case 7: m_stepMode = PullBoolean(*this, 7, id); break;
    case 8:
        // The request is a flag, not a count: two triggers before the next picture let one picture
        // through.
        if (m_playing && m_stepMode)
            m_frameRequested = true;
        break;
    case 9: m_player->SetMute(PullBoolean(*this, 9, id)); break;
    default: break;
    }
}

void CInstVlcVideoStreamIn::Open(const CString& location)
{
    if (!GetEngine())
        return;
    if (m_playing)
        Stop();
    // The old player goes before SetupVideoBuffers replaces the buffers whose address its
    // callbacks hold.
    m_player.reset();
    {
        // Every open probes, also of the clip opened last: after a failed
        // probe libvlc shows no pictures of a clip opened without one. A
        // failed probe leaves the size of the clip last opened.
        int width = 0, height = 0;
        // On failure there is no player, but the last clip's bitmap and frame stay available.
        if (!ProbeVlcVideoSize(location, width, height))
            return;
        m_width = width;
        m_height = height;
    }
    m_player = std::make_unique<CVlcPlayer>();
    if (m_player->SetMediaPath(location)) {
        // The callbacks and the format have to be in place before playback starts.
        SetupVideoBuffers();
        m_player->Play();
        m_playing = true;
    } else {
        DropBuffers();
    }
}

void CInstVlcVideoStreamIn::DropBuffers()
{
    m_bitmap.reset();
    m_frame.reset();
    m_buffers.reset();
}

void CInstVlcVideoStreamIn::SetupVideoBuffers()
{
    if (!m_player || !m_player->IsCreated() || m_width < 1 || m_height < 1)
        return;
    // Each side is clamped by itself, so 1920 x 1080 becomes 1600 x 1080; libvlc scales to the
    // size given below.
    m_width = std::clamp(m_width, 1, kMaxWidth);
    m_height = std::clamp(m_height, 1, kMaxHeight);
    m_bitmap.reset();
    // Four bytes per pixel and no row padding: 640 x 480 takes 1,228,800 bytes. The bitmap's
    // stride and the pitch given to libvlc must both stay m_width * 4.
    const std::size_t bytes = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4;
    m_buffers = std::make_unique<FrameBuffers>();
    m_buffers->shown.assign(bytes, 0);
    m_buffers->discard.assign(bytes, 0);
    m_buffers->owner = this;
    m_bitmap = std::make_unique<Gdiplus::ScanBitmap>(m_width, m_height, m_width * 4, Gdiplus::PixelFormat32bppRGB,
                                                     m_buffers->shown.data());
    m_frame = std::make_unique<CVideoFrame>(m_height, m_width, CVideoFrame::kType8UC4);
    const VlcLibrary* vlc = GetVlc();
    vlc->setVideoCallbacks(m_player->GetPlayer(), &LockPicture, &UnlockPicture, nullptr, m_buffers.get());
    vlc->setVideoFormat(m_player->GetPlayer(), "RV32", static_cast<unsigned>(m_width), static_cast<unsigned>(m_height),
                        static_cast<unsigned>(m_width * 4));
}

// Takes the lock that UnlockPicture releases, so a picture is never copied half written. Unwanted
// pictures still need memory to be rendered into, hence the discard buffer.
void* CInstVlcVideoStreamIn::LockPicture(void* buffers, void** planes)
{
    auto* b = static_cast<FrameBuffers*>(buffers);
    b->lock.Lock();
    const CInstVlcVideoStreamIn* self = b->owner;
    const bool discard = (self->m_stepMode && !self->m_frameRequested) || !self->m_playing;
    planes[0] = discard ? b->discard.data() : b->shown.data();
    return nullptr;
}

void CInstVlcVideoStreamIn::UnlockPicture(void* buffers, void* /*picture*/, void* const* /*planes*/)
{
    auto* b = static_cast<FrameBuffers*>(buffers);
    CInstVlcVideoStreamIn* self = b->owner;
    // In step mode this picture uses up the request, so that the pictures
    // libvlc renders before the GUI thread handles the event stay out.
    if (!self->m_stepMode || self->m_frameRequested.exchange(false))
        self->PostSyncEvent(std::make_unique<SyncEventBool>(true, 0));
    b->lock.Unlock();
}

void CInstVlcVideoStreamIn::Stop()
{
    if (m_playing && m_buffers) {
        {
            // Waits for a picture in progress; later ones go to the discard buffer. The lock is
            // released before the player stops, since a video thread waiting in LockPicture needs
            // it to finish.
            CSingleLock lock(&m_buffers->lock, TRUE);
            m_playing = false;
        }
        m_player->Stop();
    } else if (m_playing) {
        m_playing = false;
    }
}

int CInstVlcVideoStreamIn::PlayerState() const
{
    if (!m_player)
        return 0;
    return m_player->IsPlaying() ? 1 : m_player->IsPaused() ? 2 : 0;
}

void CInstVlcVideoStreamIn::UpdateState()
{
    const int state = PlayerState();
    if (state == m_state)
        return;
    // Stored before firing, so that a pull of output 1 in response reads the new state.
    m_state = state;
    Fire(*this, 1, NewTriggerId());
}

void CInstVlcVideoStreamIn::HandleSyncEvent(SyncEvent* /*event*/)
{
    // An event may arrive after DropBuffers, hence the check. The event only signals: the copy
    // takes whatever picture is newest.
    if (m_frame && m_buffers) {
        CSingleLock lock(&m_buffers->lock, TRUE);
        std::memcpy(m_frame->Data(), m_buffers->shown.data(), m_buffers->shown.size());
    }
    UpdateOutputs();
}

void CInstVlcVideoStreamIn::UpdateOutputs()
{
    // Outside step mode a late event after a stop fires no picture. The request flag covers a
    // single frame advanced while the player is paused.
    if (m_stepMode || (m_player && m_player->IsPlaying()) || m_frameRequested) {
        m_frameRequested = false;
        Fire(*this, 0, NewTriggerId());
    }
    UpdateState();
    float x = 0.0f;
    // A position of 0.25 gives 25 percent. At the clip's end m_playing is still set, which gives
    // 100; Stop clears it, which gives 0.
    if (m_state > 0 && m_player)
        x = 100.0f * m_player->GetPosition();
    else
        x = m_playing ? 100.0f : 0.0f;
    if (x != m_position) {
        m_position = x;
        Fire(*this, 2, NewTriggerId());
    }
}
