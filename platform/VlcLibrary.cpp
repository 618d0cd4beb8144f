/*
 * Fills a table of function pointers by looking up each name in libvlc.so.5. GetVlc passes the
 * library name and a resolving lambda to LoadEntryPointTable, and the lambda's result says whether
 * the table is complete.
 */
#include "platform/VlcLibrary.h"

#include "platform/EntryPointTable.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations" // libvlc_media_parse, see the header

// Test the returned pointer before use. The members need no test of their own, because one missing
// name makes the lambda refuse the whole table.
const VlcLibrary* GetVlc()
{
    return LoadEntryPointTable<VlcLibrary>("libvlc.so.5", [](HMODULE module, VlcLibrary& v) {
        // The chain stops at the first name that is not found. The compiler cannot check that a
        // name belongs to the member beside it, so keep each pair matched by hand. A member added
        // to VlcLibrary needs its line here too, or it stays null in a table that counts as
        // complete.
        return ResolveProc(module, "libvlc_new", v.create) && ResolveProc(module, "libvlc_release", v.release)
               && ResolveProc(module, "libvlc_media_new_location", v.mediaNewLocation)
               && ResolveProc(module, "libvlc_media_new_path", v.mediaNewPath)
               && ResolveProc(module, "libvlc_media_add_option", v.mediaAddOption)
               && ResolveProc(module, "libvlc_media_release", v.mediaRelease)
               && ResolveProc(module, "libvlc_media_player_new", v.playerNew)
               && ResolveProc(module, "libvlc_media_player_new_from_media", v.playerNewFromMedia)
               && ResolveProc(module, "libvlc_media_player_set_media", v.playerSetMedia)
               && ResolveProc(module, "libvlc_media_player_play", v.play)
               && ResolveProc(module, "libvlc_media_player_pause", v.pause)
               && ResolveProc(module, "libvlc_media_player_stop", v.stop)
               && ResolveProc(module, "libvlc_media_player_release", v.playerRelease)
               && ResolveProc(module, "libvlc_media_player_get_state", v.getState)
               && ResolveProc(module, "libvlc_media_player_get_position", v.getPosition)
               && ResolveProc(module, "libvlc_media_player_next_frame", v.nextFrame)
               && ResolveProc(module, "libvlc_audio_set_mute", v.setMute)
               && ResolveProc(module, "libvlc_video_set_callbacks", v.setVideoCallbacks)
               && ResolveProc(module, "libvlc_video_set_format", v.setVideoFormat)
               && ResolveProc(module, "libvlc_video_get_size", v.getVideoSize)
               && ResolveProc(module, "libvlc_media_parse", v.mediaParse)
               && ResolveProc(module, "libvlc_media_tracks_get", v.mediaTracksGet)
               && ResolveProc(module, "libvlc_media_tracks_release", v.mediaTracksRelease);
    });
}
