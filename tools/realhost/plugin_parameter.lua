-- For Ardour's headless session tool (ardour7-lua): reads, and sets, a
-- parameter of the first plug-in of a track in a saved session, as a user
-- turns a plug-in's control in Ardour's own mixer.
--   ardour7-lua -- plugin_parameter.lua FOLDER TRACK NAME
-- loads the session in FOLDER (named qm), finds the parameter whose label
-- is NAME on the first plug-in of the track TRACK and prints
-- "parameter INDEX NAME = VALUE".
--   ardour7-lua -- plugin_parameter.lua FOLDER TRACK NAME VALUE
-- does the same, then sets the parameter to VALUE through Ardour's control,
-- prints the line again, and saves and closes the session.
-- Prints a line after each step, so that a run that aborts shows where.

local folder, track_name, name, value = arg[1], arg[2], arg[3], arg[4]

dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "headless.lua")
start_dummy_backend(48000)
assert(load_session(folder, "qm"), "cannot load the session in " .. folder)
say("loaded")

do
  local route = Session:route_by_name(track_name)
  assert(not route:isnil(), "the session has no track " .. track_name)
  local proc = route:nth_plugin(0)
  assert(not proc:isnil(), "the track " .. track_name .. " has no plug-in")
  local plugin = proc:to_insert():plugin(0)
  local index
  for i = 0, plugin:parameter_count() - 1 do
    local ok, label = pcall(function() return plugin:parameter_label(i) end)
    if ok and label == name then
      index = i
      break
    end
  end
  assert(index, "the plug-in of " .. track_name .. " has no parameter " .. name)
  local function show()
    say("parameter " .. index .. " " .. name .. " = " .. tostring(ARDOUR.LuaAPI.get_processor_param(proc, index, true)))
  end
  show()
  if value then
    assert(ARDOUR.LuaAPI.set_processor_param(proc, index, tonumber(value)), "the parameter was not set")
    show()
    Session:save_state("", false, false, false, false, false)
  end
end
collectgarbage()
close_session()
say("closed")
