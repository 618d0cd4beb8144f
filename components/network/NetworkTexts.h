#pragma once

// What the network client and server share: the bytes of a text to send
// (as it is, or written in hexadecimal), the log lines of sends and
// receives, and the control texts a server exchanges with its peers.

#include "platform/CString.h"

#include <vector>

// A send is at most this many bytes.
inline constexpr int kMaxSendBytes = 262143;

// The control texts, compared as whole messages, case-sensitive: a peer's
// question whether the server runs, the server's answer (also sent when it
// starts) and its notice before it stops.
inline constexpr const char* kHandshakeRequest = "QMSERVER?";
inline constexpr const char* kRunningAnswer = "QMSERVER RUNNING";
inline constexpr const char* kStoppedNotice = "QMSERVER STOPPED";

// Logged when a peer has not taken the sends before: they wait to be
// written, and the new data is dropped rather than wait on the GUI thread.
inline constexpr const char* kSendQueueFullText = "Send queue full - data not sent";

// L / 2 bytes from a text of length L, byte i from characters 2i and 2i + 1;
// a pair that does not begin with a hexadecimal digit repeats the byte
// before it (0 for the first).
std::vector<unsigned char> HexTextToBytes(const CString& text);

// The bytes a send of text writes, at most kMaxSendBytes of them.
std::vector<unsigned char> BytesToSend(const CString& text, bool hex);

// The number of bytes text stands for: its length, halved in hex mode.
int ByteCountOf(const CString& text, bool hex);

// Received text as the components take it: in text mode the bytes up to
// the first zero byte (none when the data starts with one), in hex mode
// the digits as they came.
CString CutAtZero(const CString& text, bool hex);

// "Sent %d bytes : " or "Received %d bytes : " with count, then the text
// between double quotes.
CString TransferLogText(const char* verb, int count, const CString& text);
