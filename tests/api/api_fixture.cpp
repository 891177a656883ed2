/*
 * Sets up a scanner model on a simulated scanner for each test and turns the recorded calls back
 * into values a test can compare. SetUp makes an empty data folder, Build installs a model and, if
 * asked, the interface object in pScannerModel and pScannerApi, and TearDown undoes both. Writes
 * decodes the raw transfers into register writes, and SingleWrites filters its result. Build must
 * come after SetUp, since the model takes the folder's path when it is made.
 */
#include "api_fixture.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <ostream>

#include "device/chip/scan_control.h"
#include "device/control/scanner_api.h"
#include "device/models/model_collaborators.h"
#include "device/models/sensor_profiles.h"

namespace {

const unsigned char kWriteFixed = 0;
const unsigned char kWriteIncrementing = 2;

// The folder must end in a backslash, because the search pattern and the file paths are made by
// plain appending.
void RemoveFolder(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string path = folder + found.cFileName;
            // DeleteFileA refuses a read-only file, so the attribute goes first.
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

CApiTestModel::CApiTestModel(unsigned short vendorId, unsigned short productId, const ApiModelSpec& spec,
                             const std::string& folder)
{
    m_VendorId = vendorId;
    m_ProductId = productId;
    m_MotorDpi = spec.motorDpi;
    m_FastStepSize = spec.fastStepSize;
    m_ResolutionMode = spec.resolutionMode;
    std::strncpy(m_szDataFolder, folder.c_str(), sizeof m_szDataFolder - 1);

    pSensorProfile = CreateSensorProfile(spec.profile);
    pCalibrator = CreateCalibrator(spec.calibrator);
    pScannerPort = CreatePort(PORT_USB, vendorId, productId);
    pScanUI = CreateScanUI();
    pScanControl = CreateScanControl(CONTROL_CHIP, spec.motorDpi, spec.fastStepSize);
}

CApiTestModel::~CApiTestModel() { DeleteCollaborators(); }

std::ostream& operator<<(std::ostream& out, const RegisterWrite& write)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02X:=%02X%s", write.reg, write.value, write.single ? "" : " (block)");
    return out << text;
}

void ApiTest::SetUp()
{
    SimTest::SetUp();
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The process id keeps test programs running at the same time out of each other's folders.
    m_Folder = std::string(temp) + "api_test_" + std::to_string(GetCurrentProcessId()) + "\\";
    RemoveFolder(m_Folder);
    CreateDirectoryA(m_Folder.c_str(), nullptr);
}

void ApiTest::TearDown()
{
    // The objects go first, while their folder and the simulated scanner still exist.
    Destroy();
    RemoveFolder(m_Folder);
    SimTest::TearDown();
}

void ApiTest::Build(const ApiModelSpec& spec, bool withApi)
{
    // A test may build twice; the earlier model and interface object are deleted before they are
    // replaced.
    Destroy();
    CApiTestModel* model = new CApiTestModel(m_Model.vendorId, m_Model.productId, spec, m_Folder);
    pScannerModel = model;
    if (withApi)
        pScannerApi = new CScannerApi;
}

void ApiTest::Destroy()
{
    // Deleting null does nothing and both pointers are cleared, so repeated calls are harmless.
    delete pScannerApi;
    pScannerApi = nullptr;
    delete pScannerModel;
    pScannerModel = nullptr;
}

std::vector<RegisterWrite> ApiTest::Writes() const
{
    std::vector<RegisterWrite> writes;
    for (const Bytes& data : CallData(SIM_CALL_WRITE)) {
        size_t at = 0;
        while (at + 4 <= data.size()) {
            const unsigned char command = data[at];
            const unsigned char reg = data[at + 1];
            // The length is sent high byte first: 01 02 means 258.
            const size_t length = static_cast<size_t>(data[at + 2]) << 8 | data[at + 3];
            at += 4;
            if (command != kWriteFixed && command != kWriteIncrementing)
                continue;  // a read request: the header alone
            // The second condition stops at the end of a transfer that holds fewer bytes than its
            // header announces.
            for (size_t i = 0; i < length && at + i < data.size(); ++i) {
                // 02 10 00 02 AA BB becomes 10:=AA and 11:=BB, both block writes; 00 10 00 01 AA
                // becomes the single write 10:=AA.
                const unsigned char target = static_cast<unsigned char>(command == kWriteIncrementing ? reg + i : reg);
                writes.push_back(RegisterWrite{target, data[at + i], command == kWriteFixed && length == 1});
            }
            at += length;
        }
    }
    return writes;
}

std::vector<RegisterWrite> ApiTest::SingleWrites() const
{
    std::vector<RegisterWrite> singles;
    for (const RegisterWrite& write : Writes()) {
        if (write.single)
            singles.push_back(write);
    }
    return singles;
}

std::vector<unsigned> ApiTest::Sleeps() const
{
    std::vector<unsigned> sleeps;
    for (const SimCall& call : Calls(SIM_CALL_SLEEP))
        sleeps.push_back(call.size);
    return sleeps;
}

unsigned ApiTest::SleptMs() const
{
    unsigned total = 0;
    for (unsigned ms : Sleeps())
        total += ms;
    return total;
}

void ApiTest::Insert(double jamAt)
{
    SimSheetSpec sheet = UniformSheet(0.9);
    sheet.jamAt = jamAt;
    ASSERT_EQ(1, SimInsertSheet(&sheet));
}

void WriteFileOfSize(const std::string& path, size_t size)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << path;
    std::string bytes(size, 'x');
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // Checked after CloseHandle, since a failed ASSERT returns at once and would leave the file
    // open.
    ASSERT_EQ(size, written);
}
