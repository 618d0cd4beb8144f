#pragma once

// The audio libraries' own messages (the ALSA library's errors, the JACK
// client library's errors and notes): on a machine without a sound card or
// a JACK server they print a hundred lines or more as devices are listed,
// which bury what the program itself says. A tool that captures them keeps
// them out of its output, unless it was asked to show them (its --verbose),
// and says in its own words what is missing.
//
// Threads: any; the libraries call from whichever thread lists or opens a
// device.

#include <string>
#include <vector>

// Takes over both libraries' message output for the rest of the process:
// with shown set each message goes to stderr as "NAME: [alsa] TEXT" (or
// "[jack]"), else it is only kept (the last 200). Loads the JACK client
// library where it is installed; a plug-in never calls this.
void CaptureAudioLibraryMessages(const char* name, bool shown);

// The messages kept so far, oldest first.
std::vector<std::string> GetAudioLibraryMessages();
