// A host's whole job on a scanner that has never been calibrated: the scan
// command opens the source, the page scanner runs the calibration dialog on
// the calibration sheet, then scans the chart. With identity tone the paper
// reads as the calibration's white target, flat across the page, and black
// stays black; with the default tone the paper is where the curve puts it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/profile_fixture.h"
#include "tools/host/twain_host.h"

namespace {

const int kDpi = 100;

std::string StoreFolder()
{
    return ProfileFixture::ScanFolder() + "VX_210\\";
}

void EmptyStore() { ProfileFixture::EmptyFolder(StoreFolder()); }

DWORD RunScanCommand(const std::string& args)
{
    std::string cmd = "\"" + CTwainHost::ProgramDir() + "twscan.exe\" " + args;
    STARTUPINFOA si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 0xffffffff;
    WaitForSingleObject(pi.hProcess, 120000);
    DWORD code = 0xffffffff;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

struct Range {
    int low = 255, high = 0;
};

struct Bmp {
    int width = 0, height = 0, stride = 0;
    std::vector<unsigned char> pixels;  // bottom-up, blue green red
    // Blue, green, red of pixel (x, y), y counted from the top.
    const unsigned char* At(int x, int y) const
    {
        return &pixels[static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * 3];
    }
};

bool ReadBmp(const std::string& path, Bmp* bmp)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    BITMAPFILEHEADER fh;
    BITMAPINFOHEADER ih;
    bool ok = fread(&fh, sizeof(fh), 1, f) == 1 && fread(&ih, sizeof(ih), 1, f) == 1 && ih.biBitCount == 24;
    if (ok) {
        bmp->width = ih.biWidth;
        bmp->height = ih.biHeight;
        bmp->stride = (3 * bmp->width + 3) / 4 * 4;
        bmp->pixels.resize(static_cast<size_t>(bmp->stride) * bmp->height);
        fseek(f, static_cast<long>(fh.bfOffBits), SEEK_SET);
        ok = fread(bmp->pixels.data(), 1, bmp->pixels.size(), f) == bmp->pixels.size();
    }
    fclose(f);
    return ok;
}

// Paper between the chart's half-inch grid lines, over the lower part of the
// page and across its whole width.
Range PaperRange(const Bmp& bmp)
{
    Range r;
    for (double yi = 4.25; yi < 10.5; yi += 0.5) {
        for (double xi = 0.25; xi * kDpi < bmp.width; xi += 0.5) {
            const unsigned char* p = bmp.At(static_cast<int>(xi * kDpi), static_cast<int>(yi * kDpi));
            for (int c = 0; c < 3; ++c) {
                r.low = p[c] < r.low ? p[c] : r.low;
                r.high = p[c] > r.high ? p[c] : r.high;
            }
        }
    }
    return r;
}

TEST(CalibratedScan, AFirstScanCalibratesThenThePageReadsAsTheToneMapsIt)
{
    ProfileFixture::Reset();
    EmptyStore();
    // Identity tone, so the page shows what the shading made of the paper.
    WritePrivateProfileStringA("Main", "FixGamma", "1", (StoreFolder() + "vevazuz.ini").c_str());
    const std::string out = CTwainHost::ProgramDir() + "calibrated_scan.bmp";
    DeleteFileA(out.c_str());

    ASSERT_EQ(0u, RunScanCommand("--dpi " + std::to_string(kDpi) + " --out \"" + out + "\""));
    EXPECT_TRUE(ProfileFixture::Exists(StoreFolder() + "PixOff6.dat")) << "the scan calibrated first";
    EXPECT_TRUE(ProfileFixture::Exists(StoreFolder() + "PixGan6.dat"));

    Bmp bmp;
    ASSERT_TRUE(ReadBmp(out, &bmp));
    // The device library may round the width down to its row alignment.
    ASSERT_NEAR(850 * kDpi / 100, bmp.width, 8);
    ASSERT_EQ(1100 * kDpi / 100, bmp.height);
    Range paper = PaperRange(bmp);
    EXPECT_GE(paper.low, 235);
    EXPECT_LE(paper.high, 243);
    // The black bar at the top left (3 percent reflectance) reads as dark as
    // the white target scales it.
    const unsigned char* bar = bmp.At(kDpi * 5 / 4, kDpi / 2);
    for (int c = 0; c < 3; ++c)
        EXPECT_LE(bar[c], 20) << "channel " << c;

    // With the default tone the same paper comes out as the curve maps 239.
    WritePrivateProfileStringA("Main", "FixGamma", "0", (StoreFolder() + "vevazuz.ini").c_str());
    ASSERT_EQ(0u, RunScanCommand("--dpi " + std::to_string(kDpi) + " --out \"" + out + "\""));
    ASSERT_TRUE(ReadBmp(out, &bmp));
    paper = PaperRange(bmp);
    EXPECT_GE(paper.low, 243);
    EXPECT_LE(paper.high, 251);
    DeleteFileA(out.c_str());
}

}  // namespace
