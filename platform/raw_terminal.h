// SPDX-License-Identifier: MIT
// Raw mode for a terminal, in a pair: Start saves the modes and sets the ones asked for,
// Stop puts them back. The one way the door changes a terminal: the sysop's keyboard,
// the caller's terminal under "/FD" and the serial device all go through it. While any
// terminal is changed, a process-wide emergency restore (at exit and on the signals that
// would end the process) puts it back and leaves the alternate screen.
#pragma once

#include <termios.h>

namespace lintel {

/// The bits raw mode changes; everything else stays as the terminal had it.
struct RawModes {
  tcflag_t inputOff = 0, inputOn = 0;
  tcflag_t outputOff = 0;
  tcflag_t controlOff = 0, controlOn = 0;
  tcflag_t localOff = 0;
  /// Cleared from the saved control modes when they are put back (HUPCL: a device the
  /// door lets go of keeps DTR up for the BBS).
  tcflag_t restoreControlOff = 0;
};

/// The sysop's keyboard: no echo, no line editing, no signals or flow control from keys
/// (Ctrl-C, Ctrl-Z, Ctrl-S are keys), 8 bits; output processing is left as it is.
inline constexpr RawModes kKeyboardRaw{
    .inputOff = IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | INPCK,
    .controlOff = CSIZE | PARENB,
    .controlOn = CS8,
    .localOff = ECHO | ECHONL | ICANON | ISIG | IEXTEN,
};

/// A caller's line: no echo, line editing, signals, translation either way or XON/XOFF;
/// the character format and speed stay as the BBS set them.
inline constexpr RawModes kLineRaw{
    .inputOff = IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY,
    .outputOff = OPOST,
    .controlOn = CREAD,
    .localOff = ECHO | ECHONL | ICANON | ISIG | IEXTEN,
};

/// Applies modes to a termios; a read then returns as soon as one byte is there (VMIN 1,
/// VTIME 0: poll() says when, and a read of 0 means the end).
void ApplyRawModes(termios& mode, const RawModes& modes);
/// Sets the mode at once (never waiting for output to drain, so a stuck terminal cannot
/// hang the door), also from a background process group; false when it fails.
bool SetTerminalMode(int fd, const termios& mode);

class RawTerminal {
 public:
  RawTerminal() = default;
  ~RawTerminal() { Stop(); }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  /// Saves fd's modes and sets the raw ones. False when fd is no terminal or its modes
  /// cannot be set; then nothing changed. True at once when already started. fd must
  /// stay open until Stop.
  bool Start(int fd, const RawModes& modes = kKeyboardRaw);
  /// Restores the modes saved by Start. Safe to call twice, or without a Start.
  /// Async-signal-safe.
  void Stop();
  /// The descriptor is closed while the terminal stays as set (the idle reset closes the
  /// device and opens it again): -1 before the close, the new one after the reopen, which
  /// gets the raw modes again should the device have dropped them. While none is open,
  /// a restore opens the terminal by its name.
  void MoveTo(int fd);
  bool Active() const { return slot_ >= 0; }

 private:
  int slot_ = -1;  // index of the saved modes in the process-wide table
};

/// Restores every terminal still changed (the last changed first) and leaves the
/// alternate screen on the descriptor given to SetEmergencyScreenFd. Async-signal-safe;
/// for fatal paths only.
void EmergencyTerminalRestore();

/// The descriptor that shows the alternate screen now (-1: none), so that the emergency
/// restore can leave it. Set by the terminal mirror.
void SetEmergencyScreenFd(int fd);

/// A socket file the emergency restore removes too (nullptr: none). The path is copied;
/// installs the fatal-signal handlers if they are not yet.
void SetEmergencyUnlinkPath(const char* path);

}  // namespace lintel
