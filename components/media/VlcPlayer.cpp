/*
 * Drives one libvlc media player through the function table that GetVlc returns. The constructor
 * makes the instance and then the player from it; SetMediaPath gives the player a file, and the
 * transport calls act on it. Without the library or an instance m_player stays null: the calls
 * then do nothing and the queries answer false or 0. ProbeVlcVideoSize stands apart and works on a
 * short-lived instance of its own.
 */
#include "components/media/VlcPlayer.h"

#include "platform/VlcLibrary.h"

#include <iterator>

namespace {

constexpr int kPlaying = 3, kPaused = 4; // libvlc_state_t

} // namespace

CVlcPlayer::CVlcPlayer()
{
    // libvlc 3 finds its plug-ins itself; it has no plug-in path option.
    const char* arguments[] = {"-I", "dumy", "--ignore-config", "--no-video-title-show"};
    const VlcLibrary* vlc = GetVlc();
    m_instance = vlc ? vlc->create(static_cast<int>(std::size(arguments)), arguments) : nullptr;
    if (m_instance)
        m_player = vlc->playerNew(m_instance);
}

// A non-null member means the constructor found the library, so vlc is not checked again. The
// instance goes last because the media and the player were made from it.
CVlcPlayer::~CVlcPlayer()
{
    const VlcLibrary* vlc = GetVlc();
    if (m_media)
        vlc->mediaRelease(m_media);
    if (m_player)
        vlc->playerRelease(m_player);
    if (m_instance)
        vlc->release(m_instance);
}

bool CVlcPlayer::SetMediaPath(const CString& path)
{
    if (!m_player)
        return false;
    const VlcLibrary* vlc = GetVlc();
    // The player holds its own reference to the media it was given, so releasing ours here does
    // not take the current file away from it.
    if (m_media)
        vlc->mediaRelease(m_media);
    m_media = vlc->mediaNewPath(m_instance, path.GetString());
    if (m_media)
        vlc->playerSetMedia(m_player, m_media);
    return m_media != nullptr;
}

void CVlcPlayer::Play()
{
    if (m_player)
        GetVlc()->play(m_player);
}

void CVlcPlayer::Pause()
{
    if (m_player)
        GetVlc()->pause(m_player);
}

void CVlcPlayer::Stop()
{
    if (m_player)
        GetVlc()->stop(m_player);
}

void CVlcPlayer::NextFrame()
{
    if (m_player)
        GetVlc()->nextFrame(m_player);
}

void CVlcPlayer::SetMute(bool mute)
{
    if (m_player)
        GetVlc()->setMute(m_player, mute ? 1 : 0);
}

bool CVlcPlayer::IsPlaying() const
{
    return m_player && GetVlc()->getState(m_player) == kPlaying;
}

bool CVlcPlayer::IsPaused() const
{
    return m_player && GetVlc()->getState(m_player) == kPaused;
}

float CVlcPlayer::GetPosition() const
{
    return m_player ? GetVlc()->getPosition(m_player) : 0.0f;
}

bool ProbeVlcVideoSize(const CString& location, int& width, int& height)
{
    width = height = 0;
    const VlcLibrary* vlc = GetVlc();
    const char* arguments[] = {"-I", "<dummy>", "--ignore-config"};
    libvlc_instance_t* instance = vlc ? vlc->create(static_cast<int>(std::size(arguments)), arguments) : nullptr;
    if (!instance)
        return false;
    if (libvlc_media_t* media = vlc->mediaNewPath(instance, location.GetString())) {
        // The tracks are known only after parsing, so this must come before mediaTracksGet.
        vlc->mediaParse(media);
        libvlc_media_track_t** tracks = nullptr;
        const unsigned count = vlc->mediaTracksGet(media, &tracks);
        // Ends at the first video track with a width other than 0; one that states 0 is passed
        // over.
        for (unsigned i = 0; i < count && width == 0; ++i) {
            if (tracks[i]->i_type == libvlc_track_video && tracks[i]->video) {
                width = static_cast<int>(tracks[i]->video->i_width);
                height = static_cast<int>(tracks[i]->video->i_height);
            }
        }
        if (tracks)
            vlc->mediaTracksRelease(tracks, count);
        vlc->mediaRelease(media);
    }
    vlc->release(instance);
    return width >= 1 && height >= 1;
}
