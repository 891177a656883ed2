// A write the scanner misses during a calibration fails it as a failed read
// does: Calibrate gives 0, the lights go off, the next page does not reload
// calibration data, and what the store held before stays as it was.
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bulk_writes.h"
#include "device/models/calibration_reload.h"
#include "sim/scansim.h"
#include "tests/engines/engine_fixture.h"

namespace {

typedef std::vector<Bytes> WriteList;

// Every file of the folder and its bytes.
std::map<std::string, Bytes> FolderFiles(const std::string& folder)
{
    std::map<std::string, Bytes> files;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return files;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        Bytes bytes;
        if (FILE* f = fopen((folder + found.cFileName).c_str(), "rb")) {
            unsigned char chunk[4096];
            size_t n;
            while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
                bytes.insert(bytes.end(), chunk, chunk + n);
            fclose(f);
        }
        files[found.cFileName] = bytes;
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return files;
}

struct WriteFault {
    const char* name;
    std::function<bool(const WriteList& writes, size_t i)> is;
};

// Writes that come before the engine has stored anything of this calibration.
const WriteFault kFaults[] = {
    {"the first write", [](const WriteList&, size_t) { return true; }},
    // The preparation's feed: command 1 (motor forward) to register 0x07.
    {"the feed command", [](const WriteList& w, size_t i) { return w[i] == Bytes{0, 0x07, 0, 1, 0x01}; }},
    // The line offset's identity gamma through the memory data port.
    {"a memory load", [](const WriteList& w, size_t i) { return w[i].size() > 4 && w[i][0] == 0 && w[i][1] == 0x06; }},
    {"the first read header", [](const WriteList& w, size_t i) { return IsReadHeader(w[i]); }},
};

class CalibrationFaultTest : public EngineTest {};

TEST_F(CalibrationFaultTest, AMissedWriteFailsTheCalibrationAndKeepsTheStore)
{
    // A store of an earlier calibration, with values no calibration of this
    // sheet gives, so that anything written over them shows.
    SimRemoveSheet();
    InsertCalibrationSheet();
    ASSERT_EQ(1, Engine().Calibrate());
    for (size_t k = 0; k < kColourLineKeys.size(); ++k)
        WriteKey(*kColourLineKeys[k], static_cast<int>(3 + k));
    const unsigned p = Pixels();
    WriteRows(SHADING_DARK, {PatternRow(p, 1), PatternRow(p, 2), PatternRow(p, 3)});
    WriteRows(SHADING_GAIN, {PatternRow(p, 4), PatternRow(p, 5), PatternRow(p, 6)});
    const std::map<std::string, Bytes> stored = FolderFiles(m_Folder);
    ASSERT_FALSE(stored.empty());

    // The writes of a clean calibration from that store, to find the faults' places in.
    SimRemoveSheet();
    InsertCalibrationSheet();
    SimClearLogs();
    ASSERT_EQ(1, Engine().Calibrate());
    const WriteList writes = BulkWrites();
    ASSERT_FALSE(stored == FolderFiles(m_Folder)) << "a calibration rewrites the seeded store";

    for (const WriteFault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        for (const auto& file : stored) {
            FILE* f = fopen((m_Folder + file.first).c_str(), "wb");
            ASSERT_NE(nullptr, f);
            fwrite(file.second.data(), 1, file.second.size(), f);
            fclose(f);
        }
        size_t k = 0;
        for (size_t i = 0; i < writes.size() && !k; ++i)
            if (fault.is(writes, i))
                k = i + 1;
        ASSERT_NE(0u, k) << "no such write in a clean calibration";

        SimRemoveSheet();
        InsertCalibrationSheet();
        g_bCalibDataLoaded = 1;
        SimInjectFault(SIM_FAULT_WRITE_FAILS, static_cast<int>(k));
        EXPECT_EQ(0, Engine().Calibrate());
        SimClearFaults();
        EXPECT_EQ(0, SimGetRegister(0x29)) << "the lights stay on";
        EXPECT_EQ(1, g_bCalibDataLoaded);
        EXPECT_TRUE(stored == FolderFiles(m_Folder)) << "the store changed";
    }
}

}  // namespace
