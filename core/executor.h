// The command executor: applies one game command to the world, against the issuing
// region's immediate state (flag 0, at issue) or its simulated state (flag 1, at the
// command's minute).
#pragma once
#include <cstdint>

#include "core/commands.h"

class World;

// Game command types named by more than one part of the program.
enum GameCommandType : uint32_t {
    kCmdTakeLoan = 0x1E,
    kCmdRepayLoan = 0x1F,
    kCmdSetGovType = 0x50,
    kCmdDefcon = 0x80,
    kCmdDeclareWar = 0xB1,
    kCmdBlockByteArray = 0x8E,
    kCmdProduceUnit = 0x110,
    kCmdDismantleUnit = 0x111,
    kCmdProduceStockUnit = 0x113,
    kCmdPlaceFacility = 0x120,
    kCmdMoveCapital = 0x12A,
    kCmdRenameHex = 0x130,
    kCmdResetOrder = 0x150,
    kCmdInstallPath = 0x154,
    kCmdSetRoute = 0x155,
    kCmdCancelAction = 0x159,
    kCmdClearTarget = 0x15A,
    kCmdIssueUnitOrder = 0x164,
    kCmdAddResearch = 0x180,
    kCmdSyncChecksum = 0x8001,
    kCmdRegionStatus = 0x8002,
    kCmdGameSpeed = 0x8003,
    kCmdAutosave = 0x8004,
};

// Applies the command. Flag 0 runs only for commands that pass the immediate-run filter;
// every run that passes moves the region's edits-in-flight counter (up under flag 0, down
// under flag 1), also when the command's arguments are out of range and it changes
// nothing else. Handlers that keep the attached block move it out of data.
void executeCommand(World& world, GameCommand& command, CommandData& data, int flag);
