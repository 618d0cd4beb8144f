#pragma once

// The libvlc 3 entry points that the VLC input components use, loaded with
// the dynamic loader on first use, so that a plug-in without VLC
// components never maps the library. Null where libvlc.so.5 cannot be
// loaded or lacks one of them.

#include <vlc/vlc.h>

struct VlcLibrary {
    decltype(&libvlc_new) create = nullptr;
    decltype(&libvlc_release) release = nullptr;
    decltype(&libvlc_media_new_location) mediaNewLocation = nullptr;
    decltype(&libvlc_media_new_path) mediaNewPath = nullptr;
    decltype(&libvlc_media_add_option) mediaAddOption = nullptr;
    decltype(&libvlc_media_release) mediaRelease = nullptr;
    decltype(&libvlc_media_player_new) playerNew = nullptr;
    decltype(&libvlc_media_player_new_from_media) playerNewFromMedia = nullptr;
    decltype(&libvlc_media_player_set_media) playerSetMedia = nullptr;
    decltype(&libvlc_media_player_play) play = nullptr;
    decltype(&libvlc_media_player_pause) pause = nullptr;
    decltype(&libvlc_media_player_stop) stop = nullptr;
    decltype(&libvlc_media_player_release) playerRelease = nullptr;
    decltype(&libvlc_media_player_get_state) getState = nullptr;
    decltype(&libvlc_media_player_get_position) getPosition = nullptr;
    decltype(&libvlc_media_player_next_frame) nextFrame = nullptr;
    decltype(&libvlc_audio_set_mute) setMute = nullptr;
    decltype(&libvlc_video_set_callbacks) setVideoCallbacks = nullptr;
    decltype(&libvlc_video_set_format) setVideoFormat = nullptr;
    decltype(&libvlc_video_get_size) getVideoSize = nullptr;
// libvlc 3 marks the plain synchronous parse deprecated; the video input's
// size probe is what wants it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    decltype(&libvlc_media_parse) mediaParse = nullptr;
#pragma GCC diagnostic pop
    decltype(&libvlc_media_tracks_get) mediaTracksGet = nullptr;
    decltype(&libvlc_media_tracks_release) mediaTracksRelease = nullptr;
};

const VlcLibrary* GetVlc();
