// Raw mode for the sysop's terminal, in a pair: Start saves the modes and sets raw
// input, Stop puts them back. While any terminal is raw, a process-wide emergency
// restore (at exit and on fatal signals) puts it back and leaves the alternate screen.
#pragma once

class RawTerminal {
 public:
  RawTerminal() = default;
  ~RawTerminal() { Stop(); }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  /// Saves fd's modes and makes its input raw: no echo, no line editing, no signals or
  /// flow control from keys (Ctrl-C, Ctrl-Z, Ctrl-S are keys), 8 bits, a read returns
  /// each byte. Output processing is left as it is. False when fd is no terminal or
  /// its modes cannot be set; then nothing changed. True at once when already started.
  bool Start(int fd);
  /// Restores the modes saved by Start. Safe to call twice, or without a Start.
  void Stop();
  bool Active() const { return slot_ >= 0; }

 private:
  int slot_ = -1;  // index of the saved modes in the process-wide table
};

/// Restores every terminal still raw and leaves the alternate screen on the descriptor
/// given to SetEmergencyScreenFd. Async-signal-safe; for fatal paths only.
void EmergencyTerminalRestore();

/// The descriptor that shows the alternate screen now (-1: none), so that the emergency
/// restore can leave it. Set by the terminal mirror.
void SetEmergencyScreenFd(int fd);

/// A socket file the emergency restore removes too (nullptr: none). The path is copied;
/// installs the fatal-signal handlers if they are not yet.
void SetEmergencyUnlinkPath(const char* path);
