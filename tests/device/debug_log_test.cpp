// The debug log: nothing while no debug-log object exists; with one, each
// text is one line appended to c:\vevazuz.txt.
#include <cstdio>
#include <string>

#include "device/transport/debug_log.h"
#include "sim_fixture.h"

namespace {

const char kLogPath[] = "c:\\vevazuz.txt";

// Binary mode keeps the \r\n pairs as they are stored. A missing file reads as empty text.
std::string ReadLog()
{
    std::string text;
    FILE* file = std::fopen(kLogPath, "rb");
    if (!file)
        return text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

class DebugLogTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        DeleteFileA(kLogPath);
    }
    void TearDown() override
    {
        // The global is cleared after the delete, so neither the base TearDown nor a later test
        // logs through a dead object. Deleting null is harmless when a test made none.
        delete pDebugLog;
        pDebugLog = nullptr;
        DeleteFileA(kLogPath);
        SimTest::TearDown();
    }

    // Traced port work of every kind.
    void Transfers()
    {
        const unsigned char three[] = {1, 2, 3}, two[] = {5, 6}, four[] = {9, 9, 9, 9};
        unsigned char buffer[16];
        Port().WriteRegister(0x07, 0x20);
        Port().WriteBlock(0x10, three, 3, 1);
        Port().WriteBlock(0x40, two, 2, 0);
        // The expected log has only the length for this write to 0x06, no line for each byte.
        Port().WriteBlock(0x06, four, 4, 0);
        // A write of no bytes leaves no trace in the expected log.
        Port().WriteBlock(0x08, three, 0, 1);
        SimInjectFault(SIM_FAULT_READ_FAILS, 1);
        Port().ReadBlock(0x00, buffer, sizeof buffer, 0);
    }
};

TEST_F(DebugLogTest, NoFileWhileNoDebugLogObjectExists)
{
    Transfers();
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(kLogPath));
}

TEST_F(DebugLogTest, EachTextIsOneLineAppendedToTheFile)
{
    // Text mode turns the \n into \r\n, which is why the expected text starts with "earlier\r\n".
    // The line must survive, as the log appends.
    FILE* file = std::fopen(kLogPath, "w");
    ASSERT_NE(nullptr, file);
    std::fputs("earlier\n", file);
    std::fclose(file);
    pDebugLog = new CDebugLog;

    Transfers();
    pDebugLog->WriteDebugLog("");

    // Addresses climb from 10h to 12h for the incrementing write and stay at 40h for the fixed
    // one. Error 31 is ERROR_GEN_FAILURE from the injected read fault, and the last bare \r\n is
    // the empty text.
    EXPECT_EQ("earlier\r\n"
              "UsbBulkOut->Addr=07h,d=20h\r\n"
              "UsbBulkOut->Len=3\r\n"
              "         Addr=10h,d=01h\r\n"
              "         Addr=11h,d=02h\r\n"
              "         Addr=12h,d=03h\r\n"
              "UsbBulkOut->Len=2\r\n"
              "         Addr=40h,d=05h\r\n"
              "         Addr=40h,d=06h\r\n"
              "UsbBulkOut->Len=4\r\n"
              "         --->Error(31) ,I need 16bytes,but only 0bytes ret\r\n"
              "\r\n",
              ReadLog());
}

}  // namespace
