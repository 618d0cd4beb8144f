-- For Ardour's headless session tool (ardour7-lua): the exported synth as
-- an instrument next to the exported example effect, in one session on the
-- dummy backend.
--   ardour7-lua play_synth.lua FOLDER SYNTH EFFECT NOTES...
-- makes the session, adds a MIDI track with the plug-in SYNTH as its
-- instrument and an audio track carrying the plug-in EFFECT, records the
-- notes (MIDI note numbers, each played for 0.4 s with 0.3 s between, on
-- a third track that feeds the first) into a MIDI region on the first
-- track while the second records the backend's sine, then saves and
-- closes the session.
--   ardour7-lua play_synth.lua FOLDER --before PLUGIN
-- loads the session, puts the plug-in PLUGIN on the track Synth before
-- the synth, so that the synth hears the MIDI PLUGIN sends instead of the
-- region's, then saves and closes the session.
--   ardour7-lua play_synth.lua FOLDER --render OUT NAME
-- loads the session and renders it to OUT/NAME.wav (16-bit WAV at the
-- session's rate). ardour7-export cannot stand in: right after it loads a
-- session it plays no MIDI regions, so an instrument renders silence.
--   ardour7-lua play_synth.lua FOLDER --describe LABEL...
-- loads the session and prints the synth's parameters ("parameter INDEX
-- NAME") and, for each LABEL that Ardour knows as one of its presets,
-- "preset LABEL URI": a VST 2 plug-in's programs are its presets, the
-- URI ending in the program's number.
-- Prints a line after each step, so that a run that aborts shows where.

local folder = arg[1]
local rate = 48000
local margin = 48 * 1024 -- samples of silence before the region (ardour.sh)

dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "headless.lua")
start_dummy_backend(rate)

-- The synth: the first plug-in of the MIDI track "Synth".
local function synth_plugin()
  local route = Session:route_by_name("Synth")
  assert(not route:isnil(), "the session has no track Synth")
  local proc = route:nth_plugin(0)
  assert(not proc:isnil(), "the track Synth has no plug-in")
  return proc
end

if arg[2] == "--render" then
  assert(load_session(folder, "qm"), "cannot load the session in " .. folder)
  say("loaded")
  ARDOUR.LuaAPI.usleep(500000) -- the butler reads the regions in
  local range = Session:locations():session_range_location()
  local export = Session:simple_export()
  export:set_folder(arg[3])
  export:set_name(arg[4])
  export:set_range(range:start():samples(), range:_end():samples())
  assert(export:set_preset("75969a1c-3133-4694-864b-a1fa50e43348"), "no preset \"WAV @ session-rate\"")
  assert(export:check_outputs(), "the session has nothing to render")
  assert(export:run_export(), "the render failed")
  say("rendered")
  close_session()
  say("closed")
  return
end

if arg[2] == "--describe" then
  assert(load_session(folder, "qm"), "cannot load the session in " .. folder)
  say("loaded")
  local plugin = synth_plugin():to_insert():plugin(0)
  for i = 0, plugin:parameter_count() - 1 do
    local ok, name = pcall(function() return plugin:parameter_label(i) end)
    say("parameter " .. i .. " " .. (ok and tostring(name) or "?"))
  end
  -- Ardour looks presets up by label only: each label given is asked for.
  for i = 3, #arg do
    local preset = plugin:preset_by_label(arg[i])
    if preset and preset.valid then
      say("preset " .. preset.label .. " " .. preset.uri)
    end
  end
  close_session()
  say("closed")
  return
end

if arg[2] == "--before" then
  assert(load_session(folder, "qm"), "cannot load the session in " .. folder)
  say("loaded")
  local route = Session:route_by_name("Synth")
  assert(not route:isnil(), "the session has no track Synth")
  local proc = ARDOUR.LuaAPI.new_plugin(Session, arg[3], ARDOUR.PluginType.LXVST, "")
  assert(not proc:isnil(), "Ardour does not know the plug-in " .. arg[3])
  assert(route:add_processor_by_index(proc, 0, nil, true) == 0, "the plug-in was not added before the synth")
  say("plug-ins " .. route:nth_plugin(0):display_name() .. ", " .. route:nth_plugin(1):display_name())
  Session:save_state("", false, false, false, false, false)
  close_session()
  say("closed")
  return
end

local synth, effect = arg[2], arg[3]
local notes = {}
for i = 4, #arg do notes[#notes + 1] = tonumber(arg[i]) end
assert(create_session(folder, "qm", rate), "no session in " .. folder)
say("session")

do
  local info = ARDOUR.LuaAPI.new_plugin_info(synth, ARDOUR.PluginType.LXVST)
  assert(not info:isnil(), "Ardour does not know the plug-in " .. synth)
  local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
    ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, info, nil, nil, 1, "Synth",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
  assert(tracks:size() == 1, "the MIDI track was not made")
  local midi = tracks:front()
  assert(not midi:nth_plugin(0):isnil(), "the synth is not the track's instrument")
  say("instrument")

  local audio = Session:new_audio_track(1, 1, nil, 1, "Sine", ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, true):front()
  local proc = ARDOUR.LuaAPI.new_plugin(Session, effect, ARDOUR.PluginType.LXVST, "")
  assert(not proc:isnil(), "Ardour does not know the plug-in " .. effect)
  assert(audio:add_processor_by_index(proc, 0, nil, true) == 0, "the effect was not added")
  say("effect")

  -- A track's immediate events go to its output, not into what it
  -- records: the notes are played on a track "Keys" without an
  -- instrument, whose output is the synth track's only input.
  local keys = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
    ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, ARDOUR.PluginInfo(), nil, nil, 1, "Keys",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false):front()
  local keys_out = keys:output():nth(0):name()
  midi:input():disconnect_all(nil)
  assert(midi:input():connect(midi:input():nth(0), keys_out, nil) == 0, "the keys do not reach the synth")
  say("keys")

  for _, track in ipairs({midi, audio}) do
    track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
  end
  Session:maybe_enable_record(false)
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(500000)
  -- The notes go into the track's input as a keyboard's would.
  local parser = ARDOUR.RawMidiParser()
  local function send(bytes)
    for _, b in ipairs(bytes) do
      if parser:process_byte(b) then
        keys:write_immediate_event(Evoral.EventType.MIDI_EVENT, parser:buffer_size(), parser:midi_buffer())
      end
    end
  end
  for _, note in ipairs(notes) do
    send({0x90, note, 100})
    ARDOUR.LuaAPI.usleep(400000)
    send({0x80, note, 0})
    ARDOUR.LuaAPI.usleep(300000)
  end
  ARDOUR.LuaAPI.usleep(500000)
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  for _ = 1, 100 do
    if not Session:transport_rolling() then break end
    ARDOUR.LuaAPI.usleep(50000)
  end
  Session:disable_record(false, false)
  ARDOUR.LuaAPI.usleep(500000) -- the butler writes the captures to their files
  local regions = 0
  for _, track in ipairs({midi, audio}) do
    for region in track:playlist():region_list():iter() do
      region:set_position(Temporal.timepos_t(margin))
      regions = regions + 1
    end
  end
  -- Under emulation the dummy backend's clock runs slower than the one
  -- the notes were played by, so the recorded notes lie closer together
  -- than they were played. They make way for the same notes at exactly
  -- the times above (note k at 0.5 + 0.7 k s for 0.4 s, from the region's
  -- start), which the render is checked against.
  local tm = Temporal.TempoMap.read()
  for region in midi:playlist():region_list():iter() do
    local model = region:to_midiregion():midi_source(0):model()
    local command = model:new_note_diff_command("exact notes")
    for note in ARDOUR.LuaAPI.note_list(model):iter() do
      say("recorded note " .. note:note())
      command:remove(note)
    end
    local origin = tm:quarters_at(region:position())
    for k, note in ipairs(notes) do
      local on = margin + math.floor((0.5 + 0.7 * (k - 1)) * rate)
      local on_beats = tm:quarters_at(Temporal.timepos_t(on))
      local off_beats = tm:quarters_at(Temporal.timepos_t(on + math.floor(0.4 * rate)))
      command:add(ARDOUR.LuaAPI.new_noteptr(0, on_beats - origin, off_beats - on_beats, note, 100))
    end
    model:apply_command(Session, command)
    region:set_length(Temporal.timecnt_t(math.floor((0.5 + 0.7 * #notes) * rate)))
  end
  local last = 0
  for _, track in ipairs({midi, audio}) do
    for region in track:playlist():region_list():iter() do
      last = math.max(last, region:length():samples())
    end
  end
  assert(regions == 2, "the recording made " .. regions .. " regions")
  -- A second after the last region for the last release.
  Session:locations():session_range_location():set(Temporal.timepos_t(0),
    Temporal.timepos_t(margin + last + rate))
  say("recorded")
end
collectgarbage()
Session:save_state("", false, false, false, false, false)
close_session()
say("closed")
