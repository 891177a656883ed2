// The two data-folder styles: bounded building from the Windows directory,
// and the scan-folder style creating its levels one by one.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "device/models/catalogue_model.h"
#include "device/models/model_factory.h"
#include "sim/scansim.h"

namespace {

const size_t kFolderSize = 260;
const char kGuard = '#';

// Builds into a 260-byte folder followed by guard bytes that must survive.
std::string Build(DataFolderStyle style, const std::string& windowsDirectory, const char* name)
{
    char buffer[kFolderSize + 40];
    std::memset(buffer, kGuard, sizeof buffer);
    BuildDataFolder(buffer, kFolderSize, style, windowsDirectory.c_str(), name, 0);
    for (size_t i = kFolderSize; i < sizeof buffer; ++i)
        EXPECT_EQ(kGuard, buffer[i]) << "byte " << i << " past the folder";
    EXPECT_LT(std::strlen(buffer), kFolderSize);
    return buffer;
}

}  // namespace

TEST(DataFolderTest, StylesAndLimits)
{
    // "\twain_32\" + "VX_210" + "\" is 17 characters: 242 of directory fit 259.
    const std::string fits(242, 'w');
    const std::string tooLong(243, 'w');
    const std::string longName(250, 'n');
    const struct {
        DataFolderStyle style;
        std::string windowsDirectory;
        const char* name;
        std::string expected;
    } cases[] = {
        {FOLDER_WINDOWS, "C:\\windows", "VX_410", "C:\\windows\\twain_32\\VX_410\\"},
        {FOLDER_SCAN, "C:\\windows", "VX_210", "C:\\dravik\\scanner\\VX_210\\"},
        {FOLDER_SCAN, "D:\\Some\\Other\\Windows", "VX_311", "D:\\dravik\\scanner\\VX_311\\"},
        {FOLDER_WINDOWS, fits, "VX_210", fits + "\\twain_32\\VX_210\\"},
        {FOLDER_WINDOWS, tooLong, "VX_210", ""},
        {FOLDER_WINDOWS, std::string(300, 'w'), "VX_210", ""},
        {FOLDER_SCAN, std::string(300, 'w'), longName.c_str(), ""},
        {FOLDER_WINDOWS, "", "VX_410", ""},
        {FOLDER_SCAN, "", "VX_210", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << ", directory of " << c.windowsDirectory.size());
        EXPECT_EQ(c.expected, Build(c.style, c.windowsDirectory, c.name));
    }
}

std::string WindowsDrive()
{
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows, 2);
}

int IsDirectory(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(DataFolderTest, ScanFolderRowCreatesItsLevelsAndFindsThemAgain)
{
    SimModel sim;
    SimDefaultModel(&sim);
    SimReset(&sim);
    // CModel01's folder is its own; the levels above it may hold the data
    // source's files, so only the row's level is removed.
    const std::string folder = WindowsDrive() + "\\dravik\\scanner\\VX_200";
    RemoveDirectoryA(folder.c_str());
    ASSERT_FALSE(IsDirectory(folder));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "folder there" : "folder missing");
        std::unique_ptr<CScannerModel> model(CreateModel(1));
        ASSERT_TRUE(model);
        EXPECT_EQ(folder + "\\", model->GetDataFolder());
        EXPECT_TRUE(IsDirectory(WindowsDrive() + "\\dravik"));
        EXPECT_TRUE(IsDirectory(WindowsDrive() + "\\dravik\\scanner"));
        EXPECT_TRUE(IsDirectory(folder));
    }
    RemoveDirectoryA(folder.c_str());
}
