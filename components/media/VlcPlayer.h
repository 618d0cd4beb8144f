#pragma once

// CVlcPlayer: one libvlc instance with its media player and current media,
// as the VLC video input drives them. libvlc must be loaded (GetVlc).

#include "platform/CString.h"

struct libvlc_instance_t;
struct libvlc_media_player_t;
struct libvlc_media_t;

class CVlcPlayer {
public:
    CVlcPlayer();
    ~CVlcPlayer();
    CVlcPlayer(const CVlcPlayer&) = delete;
    CVlcPlayer& operator=(const CVlcPlayer&) = delete;

    bool IsCreated() const { return m_player != nullptr; }
    libvlc_media_player_t* GetPlayer() const { return m_player; }
    // The file as the player's media; false when libvlc refuses the path.
    bool SetMediaPath(const CString& path);
    void Play();
    void Pause(); // a toggle
    void Stop();
    void NextFrame();
    void SetMute(bool mute);
    bool IsPlaying() const;
    bool IsPaused() const;
    float GetPosition() const;

private:
    libvlc_instance_t* m_instance = nullptr;
    libvlc_media_t* m_media = nullptr;
    libvlc_media_player_t* m_player = nullptr;
};

// The picture size of the first video track of the location, found by
// parsing the media; false when there is none or it cannot be opened.
bool ProbeVlcVideoSize(const CString& location, int& width, int& height);
