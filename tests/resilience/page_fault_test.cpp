// A write the scanner misses while the page is set up, or a read header it
// never gets, fails the transfer as a failed read does: TWRC_FAILURE with
// TWCC_OPERATIONERROR, no image, the sheet fed out; the next session scans
// the page a clean session scans.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bulk_writes.h"
#include "session_driver.h"
#include "sim/scansim.h"

namespace {

bool IsRegisterWrite(const Bytes& w, unsigned char reg, unsigned char value)
{
    return w == Bytes{0, reg, 0, 1, value};
}

// A write the page start or the first block read makes, found in the
// transcript of a clean transfer: 1 for the first write of the transfer.
struct FaultCase {
    const char* name;
    std::function<bool(const std::vector<Bytes>& writes, size_t i)> is;
};

const FaultCase kCases[] = {
    // Before the page start the transfer only asks the paper sensor; the
    // page start begins with the idle command of the chip restart.
    {"the first write of the page start", [](const std::vector<Bytes>& w, size_t i) {
         for (size_t j = 0; j < i; ++j)
             if (!IsReadHeader(w[j]))
                 return false;
         return IsRegisterWrite(w[i], 0x07, 0x00);
     }},
    // A gamma bank through the memory data port.
    {"a memory load", [](const std::vector<Bytes>& w, size_t i) { return w[i].size() > 4 && w[i][0] == 0 && w[i][1] == 0x06; }},
    // Registers 0x08 to 0x7F: 120 bytes in two chunks, one write.
    {"the page block", [](const std::vector<Bytes>& w, size_t i) {
         return w[i].size() == 128 && w[i][0] == 2 && w[i][1] == 0x08;
     }},
    {"the read command", [](const std::vector<Bytes>& w, size_t i) { return IsRegisterWrite(w[i], 0x07, 0x03); }},
    {"the first image read header", [](const std::vector<Bytes>& w, size_t i) {
         if (!IsReadHeader(w[i]) || w[i][1] != 0x00)
             return false;
         for (size_t j = 0; j < i; ++j)
             if (IsRegisterWrite(w[j], 0x07, 0x03))
                 return true;
         return false;
     }},
};

class PageFaultTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ("", m_Scanner.Problem()); }

    // A clean page and the writes it took, from its transfer on.
    void CleanPage(DibImage* image, std::vector<Bytes>* writes)
    {
        ASSERT_TRUE(m_Scanner.OpenAndEnable());
        SimClearLogs();
        ASSERT_EQ(TWRC_XFERDONE, m_Scanner.Native(image));
        *writes = BulkWrites();
        m_Scanner.Close();
        ASSERT_GT(image->height, 0);
    }

    CSessionDriver m_Scanner{100, 2};
};

TEST_F(PageFaultTest, AMissedWriteFailsThePageAndTheNextSessionScansCleanly)
{
    DibImage clean;
    std::vector<Bytes> writes;
    CleanPage(&clean, &writes);

    for (const FaultCase& c : kCases) {
        SCOPED_TRACE(c.name);
        size_t k = 0;
        for (size_t i = 0; i < writes.size() && !k; ++i)
            if (c.is(writes, i))
                k = i + 1;
        ASSERT_NE(0u, k) << "no such write in a clean transfer";

        ASSERT_TRUE(m_Scanner.OpenAndEnable());
        SimSheetState before;
        SimGetSheetState(&before);
        SimInjectFault(SIM_FAULT_WRITE_FAILS, static_cast<int>(k));
        DibImage image;
        bool handed = true;
        EXPECT_EQ(TWRC_FAILURE, m_Scanner.Native(&image, &handed));
        EXPECT_EQ(TWCC_OPERATIONERROR, m_Scanner.ConditionCode());
        EXPECT_FALSE(handed);
        SimClearFaults();
        // The device still answers: the sheet leaves the scanner.
        SimSheetState after;
        SimGetSheetState(&after);
        EXPECT_EQ(before.ejected + 1, after.ejected);
        SimReadInfo read;
        SimGetReadInfo(&read);
        EXPECT_EQ(0, read.reading) << "the page was not ended";
        m_Scanner.Close();

        DibImage next;
        ASSERT_TRUE(m_Scanner.Session(&next));
        EXPECT_EQ("", clean.Compare(next));
    }
}

}  // namespace
