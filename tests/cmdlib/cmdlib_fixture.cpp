/*
 * Puts the simulated command-driven scanner into a known state for a test and turns the
 * simulator's call log into lists that a test can compare. SetUp() resets the simulator and starts
 * the script that answers failure boxes, and OpenScanner() then brings one device to the point
 * where it takes commands. The readers walk the log afresh at each call, so they show what has
 * happened since the log was last cleared. Temporary files are remembered in a list shared by the
 * whole program and deleted at tear-down.
 */
#include "cmdlib_fixture.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "device/transport/cmdlib_commands.h"
#include "device/transport/cmdlib_device.h"

namespace {

// At file scope because WriteTempFile() is a free function and can't reach the fixture's members.
std::vector<std::string> g_TempFiles;
const size_t kMaxInput = 32768;

}  // namespace

void CmdLibTest::SetUp()
{
    SimReset(nullptr);
    m_Script.reset(new CDialogScript);
    // Failure boxes are modal, so without a standing answer a test that provokes one would wait
    // for a user.
    m_Script->Always(kCommandFailureCaption, IDOK);
}

void CmdLibTest::TearDown()
{
    m_Script.reset();
    for (const std::string& file : g_TempFiles)
        DeleteFileA(file.c_str());
    g_TempFiles.clear();
}

void CmdLibTest::SetMembers(const std::vector<int>& kinds)
{
    m_Members = kinds;
    SimCmdSetMembers(kinds.data(), static_cast<int>(kinds.size()));
}

int CmdLibTest::OpenScanner()
{
    SetMembers({SIM_CMD_MEMBER_DEVICE});
    int handle = OpenDevice(CMDLIB_USB, 0x378, 0, 0);
    EXPECT_NE(handle, -1);
    // The image is preceded by a 4-byte header with its length in bytes 2 and 3, low byte first:
    // 5000 is 0x1388, stored as 0x88, 0x13. Two bytes limit the length to 65535.
    Bytes image = FirmwareImage(5000);
    Bytes source(4 + image.size(), 0);
    source[2] = static_cast<unsigned char>(image.size() & 0xFF);
    source[3] = static_cast<unsigned char>(image.size() >> 8);
    std::copy(image.begin(), image.end(), source.begin() + 4);
    EXPECT_EQ(ProcessDownloadFirmware(nullptr, 1, handle, CMDLIB_USB, source.data(), kFirmwareFromMemory), 1);
    EXPECT_EQ(State().firmwareLoaded[0], 1);
    // Clears away the open and download traffic, so that tests can count requests from zero.
    SimClearLogs();
    return handle;
}

void CmdLibTest::SendWindow(int handle, unsigned short pixels, unsigned short lines, unsigned short bits)
{
    ScanWindowParams w = {};
    w.p[7] = pixels;
    w.p[8] = lines;
    w.p[9] = 600;
    w.p[10] = pixels;
    w.p[11] = lines;
    w.p[12] = 3;
    w.p[13] = bits;
    w.p[18] = 4;
    w.p[19] = w.p[20] = 1;
    w.p[29] = 600;
    w.p[30] = 8;
    // ASSERT leaves this function alone, so the calling test goes on after a failed window unless
    // it checks for that.
    ASSERT_EQ(SetScanWindow(nullptr, 0, handle, CMDLIB_USB, w), 1);
}

std::vector<IoctlCall> CmdLibTest::Ioctls() const
{
    std::vector<IoctlCall> calls;
    for (int i = 0; i < SimGetCallCount(); ++i) {
        SimCall call;
        SimGetCall(i, &call);
        if (call.kind != SIM_CALL_IOCTL)
            continue;
        // The log entry gives the output's length but not the input's, so the input starts at the
        // largest size and is cut to the length the simulator returns.
        IoctlCall io = {call.size, Bytes(kMaxInput), Bytes(call.dataLength), call.result};
        io.input.resize(SimGetCallInput(i, io.input.data(), static_cast<int>(io.input.size())));
        if (!io.output.empty())
            SimGetCallData(i, io.output.data(), static_cast<int>(io.output.size()));
        calls.push_back(io);
    }
    return calls;
}

std::vector<IoctlCall> CmdLibTest::Ioctls(unsigned code) const
{
    std::vector<IoctlCall> calls;
    for (const IoctlCall& call : Ioctls())
        if (call.code == code)
            calls.push_back(call);
    return calls;
}

std::vector<std::string> CmdLibTest::Opens() const
{
    std::vector<std::string> opens;
    for (int i = 0; i < SimGetCallCount(); ++i) {
        SimCall call;
        SimGetCall(i, &call);
        if (call.kind != SIM_CALL_OPEN)
            continue;
        std::string path(call.dataLength, '\0');
        SimGetCallData(i, reinterpret_cast<unsigned char*>(&path[0]), call.dataLength);
        opens.push_back(path);
    }
    return opens;
}

std::vector<unsigned> CmdLibTest::Sleeps() const
{
    std::vector<unsigned> sleeps;
    for (int i = 0; i < SimGetCallCount(); ++i) {
        SimCall call;
        SimGetCall(i, &call);
        // For a sleep, `size` is the time in milliseconds; for an I/O control the same field is
        // the code.
        if (call.kind == SIM_CALL_SLEEP)
            sleeps.push_back(call.size);
    }
    return sleeps;
}

std::vector<std::string> CmdLibTest::ProtocolErrors() const { return SimProtocolErrors(); }

SimCmdState CmdLibTest::State() const { return SimCmdCurrentState(); }

std::vector<std::string> CmdLibTest::Boxes() const { return MessageBoxesSeen(*m_Script); }

Bytes FirmwareImage(int length)
{
    Bytes image(length);
    SimCmdDefaultFirmware(image.data(), length);
    return image;
}

std::string WriteTempFile(const Bytes& bytes)
{
    char folder[MAX_PATH], path[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    // With 0 as the number, Windows picks an unused name and creates the file, so the path is
    // recorded for deletion even when fopen fails.
    GetTempFileNameA(folder, "fw", 0, path);
    FILE* file = std::fopen(path, "wb");
    if (file) {
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    g_TempFiles.push_back(path);
    return path;
}
