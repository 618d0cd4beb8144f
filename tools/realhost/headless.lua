-- What every realhost script for Ardour's headless session tool
-- (ardour7-lua) starts with, run by dofile from the script's own folder:
-- say() prints a line at once, so that a run that aborts shows its last
-- step, and the dummy backend starts at the rate given, with one
-- processing thread, blocks of 1024 frames and sine waves on its capture
-- ports.

function say(text)
  print(text)
  io.stdout:flush()
end

function start_dummy_backend(rate)
  ARDOUR.config():set_hide_dummy_backend(false)
  ARDOUR.config():set_processor_usage(1) -- one processing thread
  local backend = AudioEngine:set_backend("None (Dummy)", "", "")
  assert(backend, "no dummy backend")
  backend:set_device_name("Sine Wave")
  backend:set_sample_rate(rate)
  backend:set_buffer_size(1024)
  assert(AudioEngine:start(false) == 0, "the dummy backend did not start")
end
