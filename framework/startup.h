// Start-up from the command line, the node configuration file and the drop file.
#pragma once

#include <cstdint>
#include <functional>

void DoorStartup();
/// Called by DoorStartup once the drop file has said whether a caller is on the line
/// (local: Caller.LocalMode is 1), before anything is shown or opened for the session.
/// Returns false when the door cannot run so (a local logon with no terminal for the
/// sysop, the reason already given); start-up then ends as a configuration error does.
using LogonKnownHook = std::function<bool(bool local)>;
void SetLogonKnownHook(LogonKnownHook hook);
void DetectAnsi();
/// Waits count seconds doing nothing else.
void WaitSeconds(int16_t count);
void GetDosVersion(int16_t& major, int16_t& minor);

/// Opens the serial port as start-up does (through the driver with "/FD"); a driver that
/// does not answer ends the session with "Fossil driver not initialized!".
void OpenSerialPort();
/// Turns the carrier-lost notification on or off.
void ArmCarrierWatch(bool on);
