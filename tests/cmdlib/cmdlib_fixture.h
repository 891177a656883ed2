// A test of the command library on the simulator's command-driven device:
// a fresh simulator, the device's members, message boxes answered and
// recorded, and readers of the I/O controls the library sent.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/scansim.h"
#include "sim/scansim_cmd.h"
#include "tests/support/sim_cmd_log.h"
#include "tools/host/ui_automation.h"

typedef std::vector<unsigned char> Bytes;

struct IoctlCall {
    unsigned code;
    Bytes input;
    Bytes output;
    int result;
};

class CmdLibTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void SetMembers(const std::vector<int>& kinds);
    // One scanner at member 0, opened and given its firmware; the log is cleared.
    int OpenScanner();
    // The window the scan control sends for a 600-dpi strip of the given size.
    void SendWindow(int handle, unsigned short pixels, unsigned short lines, unsigned short bits = 8);

    std::vector<IoctlCall> Ioctls() const;
    std::vector<IoctlCall> Ioctls(unsigned code) const;
    std::vector<std::string> Opens() const;
    std::vector<unsigned> Sleeps() const;
    std::vector<std::string> ProtocolErrors() const;
    SimCmdState State() const;
    // The boxes seen, as caption + ": " + text.
    std::vector<std::string> Boxes() const;

    std::unique_ptr<CDialogScript> m_Script;
    std::vector<int> m_Members;
};

Bytes FirmwareImage(int length);
// A temporary file with the bytes; removed by the fixture's tear-down.
std::string WriteTempFile(const Bytes& bytes);
