#pragma once

// The sampler example: an instrument that plays the regions of an SFZ file
// from its MIDI input. As the plug-in starts, the SFZ component reads the
// file; a bus end opens its arrays, and for each of the first
// kSamplerRegions regions get-at components take the region's sample path
// (which a Wave Load loads into a memory block) and its key and velocity
// ranges, key centre, loop mode and loop points into the stream code.
//
// Each voice (at most kSamplerVoices) plays the first region whose key and
// velocity ranges hold its note and velocity, through its own wave reader:
// the position advances by 2^((note - pitch_keycenter) / 12) x the file's
// rate / the host's rate frames per sample. A region whose loop mode is 2
// (a continuous loop, also a sample with a "smpl" loop) and whose loop end
// lies above its start jumps back by the loop's length whenever the
// position reaches the loop end (the first frame after the loop); any other
// region ends at its last frame. The level is 1 while the key is down and
// falls to 0 in kSamplerRelease seconds after it is released; the voices
// are mixed to both outputs, Left and Right. A note that no region holds
// stays silent.

class CInst;
class CInstCustom;
class CSynth;

inline constexpr int kSamplerRegions = 4;
inline constexpr int kSamplerVoices = 8;
inline constexpr double kSamplerRelease = 0.01;

// Wires the sampler into module between its input port in (made a MIDI
// port) and its output port out (the left one; the right one is added);
// sfzPath is the SFZ file the plug-in reads as it starts.
void WireSamplerExample(CInstCustom& module, CSynth& engine, CInst* in, CInst* out, const char* sfzPath);
