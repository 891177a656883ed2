// The exported functions of scansim.dll for the command-driven device.
#include <algorithm>
#include <cstring>
#include <string>

#include "scansim_cmd.h"
#include "simulator.h"

namespace {

CSimulator& Sim() { return CSimulator::Instance(); }
CSimCmdDevice& Cmd() { return CSimulator::Instance().Cmd(); }

}  // namespace

extern "C" {

void SimCmdSetMembers(const int* kinds, int count)
{
    // A null array is accepted with count 0, which empties the member list.
    if (kinds || count == 0)
        Cmd().SetMembers(kinds, count);
}

int SimCmdGetPath(int member, char* path, int size)
{
    if (!path || size <= 0)
        return 0;
    const std::string name = Cmd().Path(member);
    // strncpy adds no terminator when it cuts the name, so the next line sets one.
    std::strncpy(path, name.c_str(), size - 1);
    path[size - 1] = 0;
    // Reports 1 only for an uncut path: 100 characters need a size of at least 101.
    return static_cast<int>(name.size()) < size ? 1 : 0;
}

// Zero or less means that no pipe open is refused.
void SimCmdFailPipeOpens(int k) { Cmd().FailPipeOpens(k > 0 ? k : 0); }
// Negative counts become 0, so that status polls are not answered busy.
void SimCmdSetBusyPolls(int polls) { Cmd().SetBusyPolls(polls > 0 ? polls : 0); }

void SimCmdSetFirmware(const unsigned char* image, int length)
{
    // A null image leaves the current firmware in place.
    if (image)
        Cmd().SetFirmware(image, length);
}

void SimCmdSetWindowsVersion(int major, int minor) { Cmd().SetWindowsVersion(major, minor); }
void SimCmdInjectFault(int fault, int k) { Cmd().InjectFault(fault, k); }

void SimCmdGetState(SimCmdState* state)
{
    if (state)
        Cmd().GetState(state);
}

int SimCmdElementLevel(int element, double reflectance)
{
    return Cmd().ElementLevel(element, reflectance);
}

void SimCmdSetStream(const unsigned char* bytes, int length)
{
    // An empty stream is still a stream: the next scan then delivers no bytes instead of rendering
    // the sheet.
    if (bytes || length == 0)
        Cmd().SetStream(bytes, length);
}

int SimGetCallInput(int index, unsigned char* buffer, int size)
{
    const std::vector<unsigned char>* input = Sim().CallInput(index);
    // An unknown index and an empty input both give 0, so the caller cannot tell them apart.
    if (!input || !buffer || size <= 0)
        return 0;
    // The copy is cut to the buffer; the result is the number of bytes copied, not the full length
    // of the input.
    int count = static_cast<int>(std::min<size_t>(size, input->size()));
    std::memcpy(buffer, input->data(), count);
    return count;
}

HDEVINFO SimSeamSetupDiGetClassDevs(const GUID* classGuid, DWORD flags)
{
    return Sim().SetupDiGetClassDevs(classGuid, flags);
}

BOOL SimSeamSetupDiEnumDeviceInterfaces(HDEVINFO set, const GUID* classGuid, DWORD member,
                                        SP_DEVICE_INTERFACE_DATA* data)
{
    return Sim().SetupDiEnumDeviceInterfaces(set, classGuid, member, data);
}

BOOL SimSeamSetupDiGetDeviceInterfaceDetail(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                            SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail, DWORD size, DWORD* required)
{
    return Sim().SetupDiGetDeviceInterfaceDetail(set, data, detail, size, required);
}

BOOL SimSeamSetupDiDestroyDeviceInfoList(HDEVINFO set) { return Sim().SetupDiDestroyDeviceInfoList(set); }

BOOL SimSeamGetVersionEx(OSVERSIONINFOA* info) { return Sim().GetVersionEx(info); }

// Port instructions reach the parallel scanner at its base; a word is two
// reads of the register.
unsigned short SimSeamPortIn(unsigned short port, int word)
{
    CSimParallelFake& parallel = Cmd().Parallel();
    // The offset is unsigned, so a port below the base becomes a very large number, not a negative
    // one.
    const unsigned offset = static_cast<unsigned>(port - SIM_PARALLEL_BASE);
    unsigned short value = parallel.Read(offset);
    // The first read supplies the low byte and the second the high byte, both from the same
    // offset. The order matters, as each read reaches the register separately: 0x34 then 0x12
    // gives 0x1234.
    if (word)
        value = static_cast<unsigned short>(value | parallel.Read(offset) << 8);
    return value;
}

void SimSeamPortOut(unsigned short port, unsigned short value, int word)
{
    CSimParallelFake& parallel = Cmd().Parallel();
    const unsigned offset = static_cast<unsigned>(port - SIM_PARALLEL_BASE);
    // The low byte goes out first, matching the order in SimSeamPortIn; the high byte follows to
    // the same offset, not to the next register.
    parallel.Write(offset, static_cast<unsigned char>(value));
    if (word)
        parallel.Write(offset, static_cast<unsigned char>(value >> 8));
}

void SimParallelGetState(SimParallelState* state)
{
    if (state)
        Cmd().Parallel().GetState(state);
}

void SimParallelSetSilent(int silent) { Cmd().Parallel().SetSilent(silent != 0); }
void SimParallelSetAddress(unsigned char address) { Cmd().Parallel().SetAddress(address); }

}  // extern "C"
