// The scan command as the benchmark runs it: a memory transfer written to
// the file strip by strip as the strips arrive makes the same file as the
// native and file transfers, and every page gives its figures (the image's
// bytes, the simulator's time, the paper time); an empty session gives none.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/profile_fixture.h"
#include "tools/host/twain_host.h"

namespace {

struct CommandRun {
    DWORD code = 0xffffffff;
    std::string output;
};

std::vector<unsigned char> ReadWhole(const std::string& path)
{
    std::vector<unsigned char> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    unsigned char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    return bytes;
}

// Runs twscan with its output in a file, so the test can read what it said.
CommandRun RunScanCommand(const std::string& args)
{
    static int runs = 0;
    CommandRun run;
    const std::string log = CTwainHost::ProgramDir() + "scan_command_" + std::to_string(GetCurrentProcessId()) + "_" +
                            std::to_string(++runs) + ".log";
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE out = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        run.output = "cannot create " + log + ", error " + std::to_string(GetLastError());
        return run;
    }
    std::string cmd = "\"" + CTwainHost::ProgramDir() + "twscan.exe\" " + args;
    STARTUPINFOA si = {sizeof(si)};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = out;
    PROCESS_INFORMATION pi = {};
    const BOOL started = CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    const DWORD error = GetLastError();
    if (started) {
        WaitForSingleObject(pi.hProcess, 120000);
        GetExitCodeProcess(pi.hProcess, &run.code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(out);
    const std::vector<unsigned char> text = ReadWhole(log);
    run.output.assign(text.begin(), text.end());
    if (!started)
        run.output += "cannot start " + cmd + ", error " + std::to_string(error);
    DeleteFileA(log.c_str());
    return run;
}

// The figures of the line "twscan: page: image N bytes, simulator S ms in
// C seam calls, paper P ms, host H ms".
struct PageFigures {
    bool found = false;
    long long imageBytes = 0;
    double simulatorMs = 0;
    long seamCalls = 0;
    double paperMs = 0;
};

PageFigures FiguresOf(const std::string& output)
{
    PageFigures f;
    const size_t at = output.find("twscan: page: ");
    if (at != std::string::npos)
        f.found = sscanf(output.c_str() + at, "twscan: page: image %lld bytes, simulator %lf ms in %ld seam calls, paper %lf ms",
                         &f.imageBytes, &f.simulatorMs, &f.seamCalls, &f.paperMs) == 4;
    return f;
}

// Pixel bytes of a BMP file from its own header: rows of whole 32-bit words.
long long PixelBytes(const std::vector<unsigned char>& file)
{
    if (file.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))
        return -1;
    const auto* ih = reinterpret_cast<const BITMAPINFOHEADER*>(file.data() + sizeof(BITMAPFILEHEADER));
    return (static_cast<long long>(ih->biWidth) * ih->biBitCount + 31) / 32 * 4 * ih->biHeight;
}

class ScanCommandTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A first page calibrates the simulated scanner when it needs it.
        ProfileFixture::Reset();
        ASSERT_EQ(0u, RunScanCommand("--dpi 100 --out \"" + Out("first") + "\"").code);
        DeleteFileA(Out("first").c_str());
    }
    static std::string Out(const std::string& name) { return CTwainHost::ProgramDir() + "scan_command_" + name + ".bmp"; }
};

TEST_F(ScanCommandTest, EveryMechanismWritesTheSameFileAndThePagesFigures)
{
    struct Case {
        const char* mode;
        const char* extra;  // small memory buffers: many strips, the last one short
    };
    const Case cases[] = {{"color", ""}, {"gray", "--buffer 64000"}, {"bw", "--buffer 64000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<unsigned char> files[3];
        PageFigures figures[3];
        const char* mechs[] = {"native", "file", "memory"};
        for (int m = 0; m < 3; ++m) {
            SCOPED_TRACE(mechs[m]);
            const std::string out = Out(mechs[m]);
            DeleteFileA(out.c_str());
            const CommandRun run = RunScanCommand(std::string("--dpi 100 --mode ") + c.mode + " --mech " + mechs[m] + " " +
                                           c.extra + " --out \"" + out + "\"");
            ASSERT_EQ(0u, run.code) << run.output;
            files[m] = ReadWhole(out);
            DeleteFileA(out.c_str());
            figures[m] = FiguresOf(run.output);
            ASSERT_TRUE(figures[m].found) << run.output;
            EXPECT_EQ(PixelBytes(files[m]), figures[m].imageBytes);
            EXPECT_GT(figures[m].seamCalls, 0);
            EXPECT_GT(figures[m].simulatorMs, 0.0);
            EXPECT_GT(figures[m].paperMs, 0.0);
            EXPECT_EQ(std::string::npos, run.output.find("twscan: driver ")) << "no empty session given";
        }
        ASSERT_GT(files[0].size(), 0u);
        EXPECT_TRUE(files[0] == files[1]) << "file transfer";
        EXPECT_TRUE(files[0] == files[2]) << "memory transfer";
        // The same sheet moves the same way whatever carries the image.
        EXPECT_EQ(figures[0].paperMs, figures[1].paperMs);
        EXPECT_EQ(figures[0].paperMs, figures[2].paperMs);
    }
}

TEST_F(ScanCommandTest, AnEmptySessionTransfersNothingAndAPageIsMeasuredAboveIt)
{
    const CommandRun empty = RunScanCommand("--empty --out \"" + Out("empty") + "\"");
    ASSERT_EQ(0u, empty.code) << empty.output;
    EXPECT_NE(std::string::npos, empty.output.find("the page is not transferred"));
    EXPECT_FALSE(FiguresOf(empty.output).found);
    EXPECT_FALSE(ProfileFixture::Exists(Out("empty")));

    const CommandRun page = RunScanCommand("--dpi 100 --mode gray --session 0,0 --out \"" + Out("page") + "\"");
    ASSERT_EQ(0u, page.code) << page.output;
    DeleteFileA(Out("page").c_str());
    const size_t at = page.output.find("twscan: driver ");
    ASSERT_NE(std::string::npos, at) << page.output;
    double driverMs = 0, share = 0, atMostMs = 0, atMostShare = 0;
    long above = -1;
    ASSERT_EQ(5, sscanf(page.output.c_str() + at,
                        "twscan: driver %lf ms, %lf %% of the paper time (at most %lf ms, %lf %%); peak %ld KiB",
                        &driverMs, &share, &atMostMs, &atMostShare, &above))
        << page.output;
    // Against a session that cost nothing, the page's memory is the whole peak.
    long peak = 0;
    const size_t costs = page.output.find("peak memory ");
    ASSERT_NE(std::string::npos, costs);
    ASSERT_EQ(1, sscanf(page.output.c_str() + costs, "peak memory %ld KiB", &peak));
    EXPECT_EQ(peak, above);
    const double paperMs = FiguresOf(page.output).paperMs;
    EXPECT_NEAR(driverMs * 100 / paperMs, share, 0.01);
    EXPECT_NEAR(atMostMs * 100 / paperMs, atMostShare, 0.01);
    EXPECT_GE(atMostMs, driverMs);
}

}  // namespace
