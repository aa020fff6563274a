// Start-up from the command line, the node configuration file and the drop file.
#pragma once

#include <cstdint>

void DoorStartup();
void DetectAnsi();
/// Waits count seconds (of kCountedSecondMilliseconds) taking no key; viewers are served
/// and output queued for a slow caller goes on meanwhile. Carrier loss ends it early.
void WaitSeconds(int16_t count);
void GetDosVersion(int16_t& major, int16_t& minor);

/// Opens the serial port as start-up does (through the driver with "/FD"); a driver that
/// does not answer ends the session with "Fossil driver not initialized!".
void OpenSerialPort();
/// Turns the carrier-lost notification on or off.
void ArmCarrierWatch(bool on);
