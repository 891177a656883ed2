/*
 * Answers the Win32 file calls of a device library from memory, in virtual time. CreateFile hands
 * out handle values and the other calls look them up, while paths and handles that belong to the
 * command-driven device are passed on to it before the chip code sees them. Written bytes are
 * split into chunks that go to the chip's registers. Reading takes two calls: a WriteFile with a
 * four-byte header arms m_Pending, and the next ReadFile collects the data. Record opens a
 * transcript entry for a call and Finish completes it, after the data and the error are set.
 */
#include "simulator.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../device/chip/chip_register.h"

namespace {

const DWORD kIoctlGetDeviceDescriptor = 0x80002018;
const char kDevicePrefix[] = "\\\\.\\usbscan";
// Handle values count up from here in steps of 4 and are not reused before a Reset, so a closed
// handle stays unknown instead of matching a newer one.
const unsigned kFirstHandle = 0x5C000000;
// Caps the bytes copied into the transcript for a read; the transferred count still tells the full
// amount.
const size_t kReadDataKept = 64;

// Chip protocol limits.
const unsigned kMaxChunkData = 60;
const int kMaxChunksPerWrite = 3;
// Bit 0 tells a read from a write, and bit 1 tells whether the register number moves on with each
// byte.
const unsigned char kWriteFixed = 0, kReadFixed = 1, kWriteIncrementing = 2, kReadIncrementing = 3;

// The descriptor fields after the ids.
const unsigned short kDeviceRelease = 0x0100;
const unsigned short kLanguageId = 0x0409;

}  // namespace

CSimulator& CSimulator::Instance()
{
    static CSimulator simulator;
    return simulator;
}

// The context is declared first in the class and is therefore built first, so the references
// handed to the other members here refer to a finished object.
CSimulator::CSimulator() : m_Paper(m_Context), m_Chip(m_Context, m_Paper), m_Cmd(m_Context, m_Paper)
{
    SimModel model;
    SimDefaultModel(&model);
    // Reset also resets the paper path, so the sheet and the refill setting have to follow it.
    Reset(model);
    // Until told otherwise the feeder holds a letter-size test chart, and
    // another one after every page.
    m_Paper.Insert(CreateChartSheet(kLetterWidth, kLetterLength), 0);
    m_Paper.SetRefill(true);
}

// Puts every part back to a known start: time zero, empty logs, no handles, no armed faults, and
// device 0 alone present with the model's ids. The model is stored before the paper, the chip and
// the command device are reset, because they refer to this same context.
void CSimulator::Reset(const SimModel& model)
{
    m_Context.model = model;
    m_Context.timeMs = 0;
    m_Context.strict = 1;
    m_Context.snapToLine = 1;
    m_Context.pattern = 0;
    m_Context.noiseHundredths = 0;
    m_Context.seamMs = 0;
    m_Context.seamCalls = 0;
    // Negative means that no sheet has moved yet; ReadFile leaves pageMs alone until this is 0 or
    // more.
    m_Context.sheetMovedAt = -1;
    m_Context.pageMs = 0;
    m_Context.ClearLogs();
    m_Calls.clear();
    m_Paper.Reset();
    m_Chip.PowerOn();
    m_Cmd.Reset();
    for (Device& device : m_Devices)
        device = Device{false, 0, 0};
    m_Devices[0] = Device{true, model.vendorId, model.productId};
    m_Handles.clear();
    // Numbering starts over, so a handle value kept from before the reset can equal one that is
    // given out afterwards.
    m_NextHandle = kFirstHandle;
    m_Pending = PendingRead{false, 0, 0, 0};
    m_LastError = 0;
    ClearFaults();
}

// Plugs in a device or changes its ids; an index outside 0 to 255 is ignored. Handles that
// RemoveDevice marked stay marked, so a device that comes back has to be opened again.
void CSimulator::SetDevice(int index, unsigned short vendorId, unsigned short productId)
{
    if (index >= 0 && index < kDeviceCount)
        m_Devices[index] = Device{true, vendorId, productId};
}

// Handles to the device are marked, not erased. Calls on them then fail with
// ERROR_DEVICE_NOT_CONNECTED instead of counting as use of an unknown handle, and they can still
// be closed.
void CSimulator::RemoveDevice(int index)
{
    if (index < 0 || index >= kDeviceCount)
        return;
    m_Devices[index].present = false;
    for (auto& handle : m_Handles)
        if (handle.second.device == index)
            handle.second.unplugged = true;
}

void CSimulator::Unplug()
{
    for (int i = 0; i < kDeviceCount; ++i)
        RemoveDevice(i);
    m_Cmd.Unplug();
}

// Arms a fault for its k-th occasion from now on. Arming it again restarts the count, and a k of 0
// or less disarms it. Kind 0 and kinds past the last one are ignored.
void CSimulator::InjectFault(int fault, int k)
{
    if (fault <= 0 || fault >= kFaultKinds)
        return;
    m_FaultAt[fault] = k;
    m_FaultSeen[fault] = 0;
}

void CSimulator::ClearFaults()
{
    std::fill(m_FaultAt, m_FaultAt + kFaultKinds, 0);
    std::fill(m_FaultSeen, m_FaultSeen + kFaultKinds, 0);
}

// Counts one occasion and tells whether the fault strikes now. With k = 3 the first two calls
// return false with counts 1 and 2, and the third returns true and disarms the fault. Since asking
// is what counts, a caller must ask once per I/O call.
bool CSimulator::FaultFires(int fault)
{
    if (m_FaultAt[fault] <= 0)
        return false;
    if (++m_FaultSeen[fault] < m_FaultAt[fault])
        return false;
    m_FaultAt[fault] = 0;
    return true;
}

// Tells whether the device carries the model's ids. Any other device can be opened and gives its
// descriptor, but its writes are dropped and its reads bring 0 bytes. The index must be valid, as
// it is not checked here.
bool CSimulator::SpeaksChip(int device) const
{
    const Device& d = m_Devices[device];
    return d.vendorId == m_Context.model.vendorId && d.productId == m_Context.model.productId;
}

// Appends an entry stamped with the current virtual time. The reference points into a vector, so
// it holds only until the next Record or a clearing of the log; finish one entry before starting
// another. The size slot also carries other numbers: the control code of an I/O control and the
// milliseconds of a sleep.
CSimulator::Entry& CSimulator::Record(int kind, HANDLE handle, int device, unsigned size)
{
    SimCall call = {};
    call.kind = kind;
    call.time = m_Context.timeMs;
    call.device = device;
    call.handle = static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle));
    call.size = size;
    m_Calls.push_back(Entry{call, {}});
    return m_Calls.back();
}

// Call this last: dataLength is taken from the data already stored, and a failure copies the
// m_LastError of that moment. A success records error 0 but leaves m_LastError itself as it was.
void CSimulator::Finish(Entry& entry, BOOL result, unsigned transferred)
{
    entry.call.result = result;
    entry.call.transferred = transferred;
    entry.call.error = result ? 0 : m_LastError;
    entry.call.dataLength = static_cast<int>(entry.data.size());
}

BOOL CSimulator::FinishRead(Entry& entry, const void* buffer, DWORD got, DWORD* read, BOOL result, bool unplug)
{
    if (read)
        *read = got;
    const unsigned char* data = static_cast<const unsigned char*>(buffer);
    // A read of 100 bytes keeps the first 64 here, while Finish still records 100 as transferred.
    entry.data.assign(data, data + std::min<size_t>(got, kReadDataKept));
    Finish(entry, result, got);
    // Pulling the devices comes after the data is recorded, so this read still returns its own
    // result and later calls meet the missing device.
    if (unplug)
        Unplug();
    return result;
}

// Only a handle that is not in the map is reported as a protocol error; a handle to an unplugged
// device merely fails with its own error code.
int CSimulator::DeviceOf(HANDLE handle)
{
    auto found = m_Handles.find(static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle)));
    if (found == m_Handles.end()) {
        m_LastError = ERROR_INVALID_HANDLE;
        m_Context.ProtocolError("call on handle 0x%08X, which is not open",
                                static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle)));
        return -1;
    }
    if (found->second.unplugged) {
        m_LastError = ERROR_DEVICE_NOT_CONNECTED;
        return -1;
    }
    return found->second.device;
}

HANDLE CSimulator::CreateFile(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags)
{
    // Comes before Record because CmdOpen writes its own entry; otherwise the open would be logged
    // twice.
    if (m_Cmd.ClaimsPath(path))
        return CmdOpen(path, access, share, disposition);
    Entry& entry = Record(SIM_CALL_OPEN, INVALID_HANDLE_VALUE, -1, 0);
    size_t length = path ? std::strlen(path) : 0;
    entry.data.assign(path, path + length);

    int index = -1;
    size_t prefix = sizeof kDevicePrefix - 1;
    // At most three characters may follow the prefix, enough for the highest index, 255.
    if (path && length > prefix && length <= prefix + 3 && std::strncmp(path, kDevicePrefix, prefix) == 0) {
        char canonical[32];
        int n = std::atoi(path + prefix);
        // Writing the number back and comparing accepts only the plain spelling: 7 passes, while
        // 07 and 7x come back as 7 and do not match. A -1 survives the comparison but is caught by
        // the check for a negative index below.
        std::snprintf(canonical, sizeof canonical, "%s%d", kDevicePrefix, n);
        if (std::strcmp(canonical, path) == 0 && n < kDeviceCount)
            index = n;
    }
    // Unexpected open parameters are reported, yet they do not decide the result; only the
    // device's presence does.
    if (access != (GENERIC_READ | GENERIC_WRITE) || share != (FILE_SHARE_READ | FILE_SHARE_WRITE) ||
        disposition != OPEN_EXISTING || flags != 0)
        m_Context.ProtocolError("open of %s with access 0x%lX, share %lu, disposition %lu, flags 0x%lX",
                                path ? path : "(null)", access, share, disposition, flags);
    if (index < 0 || !m_Devices[index].present) {
        m_LastError = ERROR_FILE_NOT_FOUND;
        Finish(entry, FALSE, 0);
        return INVALID_HANDLE_VALUE;
    }
    unsigned value = m_NextHandle;
    m_NextHandle += 4;
    m_Handles[value] = Handle{index, false};
    HANDLE handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
    // The entry was started without a handle or device, as neither was known; a failed open keeps
    // those placeholders.
    entry.call.handle = value;
    entry.call.device = index;
    Finish(entry, TRUE, 0);
    return handle;
}

BOOL CSimulator::DeviceIoControl(HANDLE handle, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                                 DWORD* returned)
{
    if (m_Cmd.OwnsHandle(static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle))))
        return CmdControl(handle, code, in, inSize, out, outSize, returned);
    int device = DeviceOf(handle);
    Entry& entry = Record(SIM_CALL_IOCTL, handle, device, code);
    if (in && inSize)
        entry.input.assign(static_cast<const unsigned char*>(in), static_cast<const unsigned char*>(in) + inSize);
    // Cleared ahead of the failure exits, so that the caller never sees a stale count.
    if (returned)
        *returned = 0;
    if (device < 0) {
        Finish(entry, FALSE, 0);
        return FALSE;
    }
    if (code != kIoctlGetDeviceDescriptor) {
        m_Context.Warning("I/O control 0x%08lX is not answered", code);
        m_LastError = ERROR_INVALID_FUNCTION;
        Finish(entry, FALSE, 0);
        return FALSE;
    }
    // Both faults are asked before either is acted on, so each count moves by one for every
    // descriptor request that gets here.
    bool fails = FaultFires(SIM_FAULT_DESCRIPTOR_FAILS);
    bool shortReply = FaultFires(SIM_FAULT_DESCRIPTOR_SHORT);
    // The short reply ends after the vendor and product ids, and a 4-byte buffer is then large
    // enough.
    DWORD length = shortReply ? 4 : 8;
    if (fails || !out || outSize < length) {
        m_LastError = fails ? ERROR_GEN_FAILURE : ERROR_INSUFFICIENT_BUFFER;
        Finish(entry, FALSE, 0);
        return FALSE;
    }
    const Device& d = m_Devices[device];
    unsigned short fields[4] = {d.vendorId, d.productId, kDeviceRelease, kLanguageId};
    unsigned char reply[8];
    for (int i = 0; i < 4; ++i) {
        // Low byte first: the language id 0x0409 goes out as 09 04.
        reply[2 * i] = static_cast<unsigned char>(fields[i]);
        reply[2 * i + 1] = static_cast<unsigned char>(fields[i] >> 8);
    }
    std::memcpy(out, reply, length);
    if (returned)
        *returned = length;
    entry.data.assign(reply, reply + length);
    Finish(entry, TRUE, length);
    return TRUE;
}

// Walks the chunks of one write: command, register, a two-byte length, then the data. The bytes 00
// 05 00 02 AA BB put AA and then BB into register 5; with command 02 they go to registers 5 and 6.
// A read header only fills m_Pending, and its data moves in the next ReadFile.
void CSimulator::ParseWrite(const unsigned char* data, DWORD size)
{
    // Only one read can be waiting, so a new write discards the one that was never collected.
    if (m_Pending.pending) {
        m_Context.ProtocolError("a read of %u bytes was set up and never read", m_Pending.length);
        m_Pending.pending = false;
    }
    DWORD pos = 0;
    int chunks = 0;
    while (pos < size) {
        if (size - pos < 4) {
            m_Context.ProtocolError("%lu bytes after the last chunk are no header", size - pos);
            break;
        }
        unsigned char command = data[pos];
        unsigned char reg = data[pos + 1];
        // High byte first: 01 00 means 256.
        unsigned length = data[pos + 2] << 8 | data[pos + 3];
        ++chunks;
        if (command == kReadFixed || command == kReadIncrementing) {
            // A read header is expected to be the whole write. One that shares it is reported and
            // still armed, and whatever follows it is not parsed.
            if (pos != 0 || size != 4)
                m_Context.ProtocolError("read header for register 0x%02X shares a write of %lu bytes", reg, size);
            if (length == 0)
                m_Context.ProtocolError("read header for register 0x%02X asks for 0 bytes", reg);
            m_Pending = PendingRead{true, command, reg, length};
            return;
        }
        // Without a known command the length field has no meaning, so there is no way to find the
        // next chunk.
        if (command != kWriteFixed && command != kWriteIncrementing) {
            m_Context.ProtocolError("chunk with command byte 0x%02X", command);
            return;
        }
        if (length == 0)
            m_Context.ProtocolError("write chunk for register 0x%02X carries no data", reg);
        if (length > kMaxChunkData)
            m_Context.ProtocolError("write chunk for register 0x%02X carries %u bytes", reg, length);
        // Cannot wrap below zero, as at least 4 bytes were left at the top of the loop.
        DWORD available = size - pos - 4;
        if (length > available) {
            m_Context.ProtocolError("write chunk for register 0x%02X claims %u bytes, %lu follow", reg, length,
                                    available);
            // Cutting the length keeps the loop inside the buffer; pos then lands on size and ends
            // the walk.
            length = available;
        }
        // Register numbers wrap at 256, so the byte after register 0xFF goes to register 0.
        for (unsigned i = 0; i < length; ++i)
            m_Chip.Write(command == kWriteIncrementing ? (reg + i) & 0xFF : reg, data[pos + 4 + i]);
        pos += 4 + length;
    }
    // Checked after the walk, so the data of a fourth chunk has already reached the chip when it
    // is reported.
    if (chunks > kMaxChunksPerWrite)
        m_Context.ProtocolError("one write carries %d chunks", chunks);
}

BOOL CSimulator::WriteFile(HANDLE handle, const void* buffer, DWORD size, DWORD* written)
{
    int device = DeviceOf(handle);
    Entry& entry = Record(SIM_CALL_WRITE, handle, device, size);
    const unsigned char* data = static_cast<const unsigned char*>(buffer);
    entry.data.assign(data, data + size);
    if (written)
        *written = 0;
    if (device < 0) {
        Finish(entry, FALSE, 0);
        return FALSE;
    }
    // Both counts advance even when the first fault already decides the call; if both strike, the
    // failure wins.
    bool fails = FaultFires(SIM_FAULT_WRITE_FAILS);
    bool shortWrite = FaultFires(SIM_FAULT_WRITE_SHORT);
    if (fails) {
        m_LastError = ERROR_GEN_FAILURE;
        Finish(entry, FALSE, 0);
        return FALSE;
    }
    // A short write still returns TRUE: of 7 bytes 3 are taken, and only the count shows it.
    DWORD accepted = shortWrite ? size / 2 : size;
    if (SpeaksChip(device)) {
        // What a short write leaves of the protocol is the fault's doing, not the library's.
        int strict = m_Context.strict;
        if (shortWrite)
            m_Context.strict = 0;
        ParseWrite(data, accepted);
        m_Context.strict = strict;
    }
    if (written)
        *written = accepted;
    Finish(entry, TRUE, accepted);
    return TRUE;
}

// Fills out for the armed read and returns the bytes delivered. A fixed read takes the same
// register again for each byte, except that image data comes from ReadImage, whose own count is
// returned. The caller keeps size within both the buffer and the armed length.
DWORD CSimulator::Deliver(unsigned char* out, DWORD size)
{
    if (m_Pending.command == kReadFixed) {
        if (m_Pending.reg == CHIP_IMAGE_DATA)
            return static_cast<DWORD>(m_Chip.ReadImage(out, size));
        for (DWORD i = 0; i < size; ++i)
            out[i] = m_Chip.Read(m_Pending.reg);
        return size;
    }
    // An incrementing read runs through the register file: the image data
    // register gives 0 while the chip is not reading, and there is nothing
    // past the last register.
    for (DWORD i = 0; i < size; ++i) {
        // Wraps like the incrementing write, so a read that runs past 0xFF goes on at register 0.
        unsigned reg = (m_Pending.reg + i) & 0xFF;
        if (reg == CHIP_IMAGE_DATA) {
            if (m_Chip.ReadImage(out + i, 1) == 0)
                out[i] = 0;
        } else {
            out[i] = reg <= CHIP_LAST_REGISTER ? m_Chip.Read(reg) : 0;
        }
    }
    return size;
}

BOOL CSimulator::ReadFile(HANDLE handle, void* buffer, DWORD size, DWORD* read)
{
    if (m_Cmd.OwnsHandle(static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle))))
        return CmdRead(handle, buffer, size, read);
    int device = DeviceOf(handle);
    Entry& entry = Record(SIM_CALL_READ, handle, device, size);
    if (read)
        *read = 0;
    if (device < 0) {
        Finish(entry, FALSE, 0);
        return FALSE;
    }
    // All three faults are asked up front, so a read counts as an occasion for each, even one that
    // turns out to have no header.
    bool fails = FaultFires(SIM_FAULT_READ_FAILS);
    bool shortRead = FaultFires(SIM_FAULT_READ_SHORT);
    bool unplug = FaultFires(SIM_FAULT_UNPLUG_AFTER_READ);
    DWORD got = 0;
    BOOL result = TRUE;
    // A device with other ids answers with success and 0 bytes.
    if (!SpeaksChip(device)) {
        got = 0;
    } else if (!m_Pending.pending) {
        m_Context.ProtocolError("read of %lu bytes without a read header", size);
    } else if (fails) {
        m_LastError = ERROR_GEN_FAILURE;
        result = FALSE;
    } else {
        if (size != m_Pending.length)
            m_Context.ProtocolError("read of %lu bytes after a header for %u", size, m_Pending.length);
        // The smaller of the two sizes protects the caller's buffer. With a header for 100 bytes
        // and a read of 64, 64 are delivered and the claim to the other 36 is dropped below.
        DWORD want = std::min<DWORD>(size, m_Pending.length);
        if (shortRead)
            want /= 2;
        got = Deliver(static_cast<unsigned char*>(buffer), want);
        // Overwritten by each read that brings image data, so it ends up as the time from the
        // sheet's move to the last such read.
        if (got && m_Pending.command == kReadFixed && m_Pending.reg == CHIP_IMAGE_DATA &&
            m_Context.sheetMovedAt >= 0)
            m_Context.pageMs = m_Context.timeMs - m_Context.sheetMovedAt;
    }
    // One header serves one read. Even a failed or short read uses it up, so a retry has to write
    // a new header.
    m_Pending.pending = false;
    return FinishRead(entry, buffer, got, read, result, unplug);
}

BOOL CSimulator::CloseHandle(HANDLE handle)
{
    unsigned value = static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle));
    if (m_Cmd.OwnsHandle(value))
        return CmdClose(handle);
    auto found = m_Handles.find(value);
    // Looks in the map directly instead of through DeviceOf, which would refuse an unplugged
    // handle; such a handle must still close. The device index is read before the erase makes the
    // iterator invalid.
    Entry& entry = Record(SIM_CALL_CLOSE, handle, found == m_Handles.end() ? -1 : found->second.device, 0);
    if (found == m_Handles.end()) {
        m_Context.ProtocolError("close of handle 0x%08X, which is not open", value);
        m_LastError = ERROR_INVALID_HANDLE;
        Finish(entry, FALSE, 0);
        return FALSE;
    }
    m_Handles.erase(found);
    Finish(entry, TRUE, 0);
    return TRUE;
}

// The chip is advanced first, while timeMs still stands at the start of the interval; swapping the
// lines would show it the end time instead.
void CSimulator::Advance(double ms)
{
    m_Chip.Advance(ms);
    m_Context.timeMs += ms;
}

// Moves the virtual clock instead of calling the system's Sleep. The entry is completed first and
// so carries the time at which the sleep began.
void CSimulator::Sleep(DWORD ms)
{
    Entry& entry = Record(SIM_CALL_SLEEP, INVALID_HANDLE_VALUE, -1, ms);
    Finish(entry, TRUE, 0);
    Advance(ms);
}

// Drops the fraction, so 12.9 ms reads as 12. Asking does not move the clock; a loop that waits
// for a later tick needs Sleep or Advance to get there.
DWORD CSimulator::TickCount()
{
    DWORD now = static_cast<DWORD>(m_Context.timeMs);
    Entry& entry = Record(SIM_CALL_TICK, INVALID_HANDLE_VALUE, -1, 0);
    Finish(entry, TRUE, now);
    return now;
}

// Null for an index out of range. The pointer leads into the log vector and is good only until the
// next recorded call, ClearLogs or Reset; CallData and CallInput follow the same rule.
const SimCall* CSimulator::Call(int index) const
{
    return index >= 0 && index < CallCount() ? &m_Calls[index].call : nullptr;
}

const std::vector<unsigned char>* CSimulator::CallData(int index) const
{
    return index >= 0 && index < CallCount() ? &m_Calls[index].data : nullptr;
}

const std::vector<unsigned char>* CSimulator::CallInput(int index) const
{
    return index >= 0 && index < CallCount() ? &m_Calls[index].input : nullptr;
}

// Empties the logs only; the clock, open handles, an armed read and pending faults carry on.
void CSimulator::ClearLogs()
{
    m_Calls.clear();
    m_Context.ClearLogs();
}
