-- For Ardour's headless session tool (ardour7-lua): makes a session on the
-- dummy audio backend, whose capture ports play sine waves, adds a mono
-- track with the plug-in of the name given (none for ""), records the
-- first capture port for the seconds given (nothing for 0), then saves and
-- closes the session. Prints a line after each step, so that a run that
-- aborts shows where.
--   ardour7-lua record_through_plugin.lua FOLDER PLUGIN SECONDS

local folder, plugin, seconds = arg[1], arg[2] or "", tonumber(arg[3] or "0")
local rate = 48000
local margin = 48 * 1024 -- samples of silence around the recording in the session (ardour.sh)

dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "headless.lua")
start_dummy_backend(rate)
assert(create_session(folder, "qm", rate), "no session in " .. folder)
say("session")

do
  local track = Session:new_audio_track(1, 1, nil, 1, "Sine", ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, true):front()
  if plugin ~= "" then
    local proc = ARDOUR.LuaAPI.new_plugin(Session, plugin, ARDOUR.PluginType.LXVST, "")
    assert(not proc:isnil(), "Ardour does not know the plug-in " .. plugin)
    assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "the plug-in was not added")
    say("added")
  end
  if seconds > 0 then
    track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
    Session:maybe_enable_record(false)
    Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
    ARDOUR.LuaAPI.usleep(math.floor(seconds * 1000000))
    Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
    for _ = 1, 100 do
      if not Session:transport_rolling() then break end
      ARDOUR.LuaAPI.usleep(50000)
    end
    Session:disable_record(false, false)
    ARDOUR.LuaAPI.usleep(500000) -- the butler writes the capture to its file
    local regions = 0
    for region in track:playlist():region_list():iter() do
      -- Region fades would change the first and last samples of the
      -- render, and Ardour fades the first and last few thousand samples
      -- after the transport starts and before it stops: the region moves
      -- to 48 blocks of 1024 samples after the session's start (a block
      -- boundary: a region that starts inside a block sometimes gets a few
      -- garbage samples a block later from this build's disk reader), with
      -- as much silence after it.
      local audio = region:to_audioregion()
      audio:set_fade_in_active(false)
      audio:set_fade_out_active(false)
      region:set_position(Temporal.timepos_t(margin))
      Session:locations():session_range_location():set(Temporal.timepos_t(0),
        Temporal.timepos_t(margin + region:length():samples() + margin))
      regions = regions + 1
    end
    assert(regions == 1, "the recording made " .. regions .. " regions")
    say("recorded")
  end
end
collectgarbage()
Session:save_state("", false, false, false, false, false)
close_session()
say("closed")
