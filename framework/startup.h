// SPDX-License-Identifier: MIT
// Start-up from the command line, the node configuration file and the drop file.
#pragma once

#include <cstdint>
#include <string>

namespace lintel {

struct DropFileFamily;

void DoorStartup();
/// The family whose name ends the drop file's path (as the node configuration gives it,
/// upper-cased), or nullptr.
const DropFileFamily* DropFileFamilyOf(const std::string& path);
/// Reads the drop file as start-up does: a GTUSER.BBS node's COM port and node number
/// from lines 5 and 6 of the node configuration first, then the family's reader.
void ReadDropFileOfFamily(const DropFileFamily& family);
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

}  // namespace lintel
