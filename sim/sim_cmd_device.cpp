/*
 * Answers the Windows calls that reach a USB command scanner, from device enumeration to I/O
 * controls and pipe reads. GetClassDevs, EnumInterfaces and GetDetail lead to a path, which Open
 * turns into a numbered handle on an interface or its data pipe. A request prepares a reply that a
 * second I/O control fetches; firmware has to arrive and be started before other commands work. A
 * valid window and a start command then set up a stream, which Read drains from fixed bytes or
 * from lines rendered on demand. Breaches of the protocol are logged, and many calls still go on
 * to an answer.
 */
#include "sim_cmd_device.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

const char kPathPrefix[] = "\\\\?\\usb#vid_1d5c&pid_0922#cmd";
// Spells out the same GUID as kInterfaceClass, so the two have to change together.
const char kPathSuffix[] = "#{a7e7beb7-8099-11d2-bebb-0080c8938c65}";
const char kPipeSuffix[] = "\\PIPE00";
const char kPortDriver[] = "\\\\.\\GpdDec";
const DWORD kIoctlPortReadByte = 0x9C406400;
const DWORD kIoctlPortWriteByte = 0x9C40A440;
const DWORD kIoctlPortReadBuffer = 0x9C406484;
const GUID kInterfaceClass = {0xA7E7BEB7, 0x8099, 0x11D2, {0xBE, 0xBB, 0x00, 0x80, 0xC8, 0x93, 0x8C, 0x65}};
// Enough to push a path past the 260 characters of MAX_PATH.
const size_t kLongPathPadding = 300;

// Handles and device sets count up by 4 from separate bases, which keeps the two kinds of value
// apart.
const unsigned kFirstHandle = 0x6C000000;
const unsigned kFirstSet = 0x7D000000;

const DWORD kIoctlRequest = 0x228040;
const DWORD kIoctlReply = 0x228044;
const DWORD kIoctlFirmware = 0x228024;
const DWORD kIoctlFirmware1 = 0x22802C;
const DWORD kIoctlFirmware2 = 0x228034;
// The value of ERROR_NO_MORE_ITEMS, which ends an enumeration.
const DWORD kNoMoreItems = 259;
// A 4-byte cbSize plus one character of DevicePath, packed to bytes as in a 32-bit build.
const DWORD kDetailHeaderSize = 5;
// Requests and replies are this long, firmware is padded to a multiple of it, and pipe reads are
// expected in whole packets.
const unsigned kPacket = 64;
const int kDefaultFirmwareLength = 5000;

// Status bytes of a reply.
const unsigned char kStatusOk = 0;
const unsigned char kStatusBusy = 1;
const unsigned char kStatusNoFirmware = 2;
const unsigned char kStatusNoWindow = 3;
const unsigned char kStatusUnknown = 5;
const unsigned char kStatusNoRequest = 0xFF;

// The window's spans are counted in lines and pixels of this resolution.
const double kSourceDpi = 600.0;
const double kDarkBase = 10, kDarkFlaw = 5;
const double kSpanBase = 200, kSpanFlaw = 20;

// Low byte first: 0x34, 0x12 give 0x1234.
unsigned Word(const unsigned char* at) { return at[0] | at[1] << 8; }

// The mode word's depth bits (3, 4, 6, 7) and the wide flag's bit 7.
int DepthOf(unsigned mode, int* wide)
{
    const bool b3 = mode & 0x08, b4 = mode & 0x10, b6 = mode & 0x40, b7 = mode & 0x80;
    *wide = 0;
    // Has to come first, because with bit 6 set bit 7 is part of the depth code and not the wide
    // flag: 0xC0 gives 6 and 0xC8 gives 7.
    if (b6 && b7)
        return b3 ? 7 : 6;
    // 0x08 gives 10 and 0x88 gives 10 with wide set. Bit 4 outranks bit 3, so 0x18 falls through
    // to 12.
    if (b3 && !b4) {
        *wide = b7;
        return 10;
    }
    if (b4) {
        *wide = b7;
        return 12;
    }
    return 8;
}

int WireBits(int depth, int wide)
{
    // Depth codes 6 and 7 both take 12 bits per sample on the wire.
    if (depth == 6 || depth == 7)
        return 12;
    if (depth == 8)
        return 8;
    // Wide samples fill 16 bits; otherwise they are packed, so four 10-bit samples take 5 bytes.
    return wide ? 16 : depth;
}

}  // namespace

CSimCmdDevice::CSimCmdDevice(CSimContext& context, CSimPaperPath& paper)
    : m_Context(context), m_Paper(paper), m_Parallel(m_Firmware)
{
    Reset();
}

void CSimCmdDevice::Reset()
{
    m_Members.clear();
    m_Handles.clear();
    m_NextHandle = kFirstHandle;
    m_Sets.clear();
    m_NextSet = kFirstSet;
    m_PipeFailures = 0;
    m_BusyPolls = 0;
    m_BusyLeft = 0;
    // The buffer gets its size first, since the default image is written into it in place.
    m_Firmware.assign(kDefaultFirmwareLength, 0);
    SimCmdDefaultFirmware(m_Firmware.data(), kDefaultFirmwareLength);
    SetWindowsVersion(6, 1);
    // A trigger count of 0 means the fault is not armed.
    std::fill(m_FaultAt, m_FaultAt + SIM_CMD_FAULT_KINDS, 0);
    std::fill(m_FaultSeen, m_FaultSeen + SIM_CMD_FAULT_KINDS, 0);
    std::memset(m_Reply, 0, sizeof m_Reply);
    m_ReplyPending = false;
    m_Window = SimCmdWindow();
    std::memset(m_Afe, 0, sizeof m_Afe);
    std::memset(m_Exposure, 0, sizeof m_Exposure);
    m_Scanning = false;
    m_Starts = m_EndScans = m_RestartsUnread = m_BusyAnswers = 0;
    m_BytesStreamed = 0;
    m_StreamTotal = m_StreamPos = 0;
    // Matches no line, so the first byte streamed forces a line to be rendered.
    m_LineNumber = -1;
    m_FixedStream.clear();
    m_bFixedStream = false;
    m_StartLead = 0;
    m_LinesMoved = 0;
    m_Parallel.Reset();
}

void CSimCmdDevice::SetMembers(const int* kinds, int count)
{
    // Handles that are already open keep their member index and from now on refer to the new list.
    // New members start without firmware, and kinds beyond the maximum are dropped.
    m_Members.clear();
    for (int m = 0; m < count && m < SIM_CMD_MAX_MEMBERS; ++m)
        m_Members.push_back(Member{kinds[m], false, false, 0});
}

std::string CSimCmdDevice::Path(int member) const
{
    std::string path = kPathPrefix + std::to_string(member);
    // The padding goes between the member number and the suffix. An index outside the list still
    // yields a plain path.
    if (member >= 0 && member < static_cast<int>(m_Members.size()) && m_Members[member].kind == SIM_CMD_MEMBER_LONG_PATH)
        path += std::string(kLongPathPadding, '-');
    return path + kPathSuffix;
}

void CSimCmdDevice::SetFirmware(const unsigned char* image, int length)
{
    m_Firmware.assign(image, image + (length > 0 ? length : 0));
}

void CSimCmdDevice::SetWindowsVersion(int major, int minor)
{
    m_Version = OSVERSIONINFOA();
    m_Version.dwOSVersionInfoSize = sizeof m_Version;
    m_Version.dwMajorVersion = major;
    m_Version.dwMinorVersion = minor;
    // Major versions below 5 are reported as the Windows 9x platform.
    m_Version.dwPlatformId = major >= 5 ? VER_PLATFORM_WIN32_NT : VER_PLATFORM_WIN32_WINDOWS;
}

void CSimCmdDevice::InjectFault(int fault, int k)
{
    if (fault <= 0 || fault >= SIM_CMD_FAULT_KINDS)
        return;
    // A count of 0 or less disarms the fault. Arming restarts the count, so k is measured from
    // this call.
    m_FaultAt[fault] = k;
    m_FaultSeen[fault] = 0;
}

bool CSimCmdDevice::FaultFires(int fault)
{
    // Occurrences are counted only while the fault is armed. With k = 3 the first two calls return
    // false; the third fires and disarms it.
    if (m_FaultAt[fault] <= 0 || ++m_FaultSeen[fault] < m_FaultAt[fault])
        return false;
    m_FaultAt[fault] = 0;
    return true;
}

void CSimCmdDevice::SetStream(const unsigned char* bytes, int length)
{
    m_FixedStream.assign(bytes, bytes + (length > 0 ? length : 0));
    // Set even for an empty stream, because emptiness alone could not tell it from no stream at
    // all.
    m_bFixedStream = true;
}

void CSimCmdDevice::Unplug()
{
    m_Members.clear();
    // Handles are marked rather than erased, so that later pipe calls fail with a device error
    // while Close still succeeds. Control serves port driver handles before it looks at the mark.
    for (auto& handle : m_Handles)
        handle.second.unplugged = true;
    m_Scanning = false;
}

void CSimCmdDevice::GetState(SimCmdState* state) const
{
    *state = SimCmdState();
    for (size_t m = 0; m < m_Members.size(); ++m) {
        state->firmwareLoaded[m] = m_Members[m].firmwareLoaded;
        state->downloads[m] = m_Members[m].downloads;
    }
    // Port driver handles are not pipes, so they count among the open interfaces.
    for (const auto& handle : m_Handles)
        ++(handle.second.pipe ? state->openPipes : state->openInterfaces);
    state->scanning = m_Scanning;
    state->starts = m_Starts;
    state->endScans = m_EndScans;
    state->restartsUnread = m_RestartsUnread;
    state->busyAnswers = m_BusyAnswers;
    state->bytesStreamed = m_BytesStreamed;
    state->bytesLeft = m_Scanning ? static_cast<long>(m_StreamTotal - m_StreamPos) : 0;
    std::memcpy(state->afe, m_Afe, sizeof m_Afe);
    std::memcpy(state->exposure, m_Exposure, sizeof m_Exposure);
    state->window = m_Window;
}

bool CSimCmdDevice::ClaimsPath(const char* path) const
{
    // Only the prefix is compared, so paths of absent members are claimed too and Open gets to
    // refuse them.
    return path && (std::strncmp(path, kPathPrefix, sizeof kPathPrefix - 1) == 0 || std::strcmp(path, kPortDriver) == 0);
}

HANDLE CSimCmdDevice::Open(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD& error)
{
    // Wrong flags are logged, but the open goes on.
    if (access != (GENERIC_READ | GENERIC_WRITE) || share != (FILE_SHARE_READ | FILE_SHARE_WRITE) ||
        disposition != OPEN_EXISTING)
        m_Context.ProtocolError("open of %s with access 0x%lX, share %lu, disposition %lu", path, access, share,
                                disposition);
    const std::string name(path);
    if (name == kPortDriver) {
        unsigned value = m_NextHandle;
        m_NextHandle += 4;
        // Member -1 marks a port driver handle, which Control sends to PortDriverControl.
        m_Handles[value] = Handle{-1, false, false};
        return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
    }
    for (size_t m = 0; m < m_Members.size(); ++m) {
        const int kind = m_Members[m].kind;
        if (kind == SIM_CMD_MEMBER_NONE)
            continue;
        const std::string interfacePath = Path(static_cast<int>(m));
        // Both comparisons cover the whole name, so member 1 is not taken for member 10.
        bool pipe = name == interfacePath + kPipeSuffix;
        if (!pipe && name != interfacePath)
            continue;
        if (kind == SIM_CMD_MEMBER_OPEN_FAILS || (pipe && m_PipeFailures > 0)) {
            if (pipe)
                --m_PipeFailures;
            // A refused pipe reports not ready, a refused interface access denied, which lets a
            // caller tell the two apart.
            error = pipe ? ERROR_NOT_READY : ERROR_ACCESS_DENIED;
            return INVALID_HANDLE_VALUE;
        }
        unsigned value = m_NextHandle;
        m_NextHandle += 4;
        m_Handles[value] = Handle{static_cast<int>(m), pipe, false};
        return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
    }
    error = ERROR_FILE_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
}

BOOL CSimCmdDevice::Close(unsigned handle, DWORD& error)
{
    // The number is not handed out again before Reset, as the counter only moves up, so a second
    // Close fails.
    if (!m_Handles.erase(handle)) {
        error = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    return TRUE;
}

BOOL CSimCmdDevice::Control(unsigned value, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                            DWORD* returned, DWORD& error)
{
    if (returned)
        *returned = 0;
    // Expects a handle that is open: for an unknown value operator[] would insert a fresh entry.
    Handle& handle = m_Handles[value];
    if (handle.member < 0)
        return PortDriverControl(code, in, inSize, out, outSize, returned, error);
    // The index is checked again because SetMembers or Unplug can shorten the list under an open
    // handle.
    if (handle.unplugged || handle.member >= static_cast<int>(m_Members.size())) {
        error = ERROR_DEVICE_NOT_CONNECTED;
        return FALSE;
    }
    if (!handle.pipe)
        m_Context.ProtocolError("I/O control 0x%08lX on an interface handle, not its data pipe", code);
    Member& member = m_Members[handle.member];
    const unsigned char* input = static_cast<const unsigned char*>(in);
    if (code == kIoctlRequest) {
        if (!in || inSize != kPacket || outSize != 0)
            m_Context.ProtocolError("request of %lu bytes in, %lu out", inSize, outSize);
        // The fault check stands first, so malformed requests count towards it as well. Below 2
        // bytes there is no command byte and byte 1 to look at.
        if (FaultFires(SIM_CMD_FAULT_REQUEST_FAILS) || !in || inSize < 2) {
            error = ERROR_GEN_FAILURE;
            return FALSE;
        }
        // The zeroed packet lets Request decode fixed offsets even when the input was shorter than
        // 64 bytes.
        unsigned char request[kPacket] = {};
        std::memcpy(request, input, std::min<DWORD>(inSize, kPacket));
        Request(member, request);
        return TRUE;
    }
    if (code == kIoctlReply) {
        if (inSize != 0 || outSize != kPacket)
            m_Context.ProtocolError("reply of %lu bytes in, %lu out", inSize, outSize);
        // The call is still answered, with zeros and a status of 0xFF.
        if (!m_ReplyPending) {
            m_Context.ProtocolError("reply asked without a request");
            std::memset(m_Reply, 0, sizeof m_Reply);
            m_Reply[0] = kStatusNoRequest;
        }
        // Cleared before the faults, so a reply that fails is used up and the next one needs a new
        // request.
        m_ReplyPending = false;
        if (FaultFires(SIM_CMD_FAULT_REPLY_FAILS) || !out) {
            error = ERROR_GEN_FAILURE;
            return FALSE;
        }
        // Reports success while the returned count stays 0 and the buffer is untouched.
        if (FaultFires(SIM_CMD_FAULT_REPLY_EMPTY))
            return TRUE;
        // The forced status has the same value as the busy answer.
        if (FaultFires(SIM_CMD_FAULT_STATUS_1))
            m_Reply[0] = 1;
        DWORD length = std::min<DWORD>(outSize, kPacket);
        std::memcpy(out, m_Reply, length);
        if (returned)
            *returned = length;
        return TRUE;
    }
    if (code == kIoctlFirmware || code == kIoctlFirmware1 || code == kIoctlFirmware2) {
        // The call succeeds even if the image is rejected; the caller finds out when request 0x69
        // answers with the no-firmware status.
        Firmware(member, code, input, in ? inSize : 0);
        return TRUE;
    }
    m_Context.Warning("I/O control 0x%08lX is not answered by the command device", code);
    error = ERROR_INVALID_FUNCTION;
    return FALSE;
}

// The driver sees a port number within the port's first eight registers.
BOOL CSimCmdDevice::PortDriverControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                                      DWORD* returned, DWORD& error)
{
    if (!in || inSize != sizeof(DWORD) || !out || outSize == 0) {
        m_Context.ProtocolError("port driver call 0x%08lX with %lu bytes in, %lu out", code, inSize, outSize);
        error = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    DWORD port;
    std::memcpy(&port, in, sizeof port);
    unsigned char* bytes = static_cast<unsigned char*>(out);
    // A larger number is logged and then masked: port 9 reaches register 1.
    if (port > 7)
        m_Context.ProtocolError("port driver asked for port %lu", port);
    if (code == kIoctlPortReadByte) {
        bytes[0] = m_Parallel.Read(port & 7);
    } else if (code == kIoctlPortWriteByte) {
        // The byte to write comes from the output buffer, as the input holds just the port number.
        m_Parallel.Write(port & 7, bytes[0]);
    } else if (code == kIoctlPortReadBuffer) {
        // Each register read fills two bytes, the value and a zero, so a buffer of 8 makes 4
        // reads. The last byte of an odd size is left alone.
        for (DWORD i = 0; i + 1 < outSize; i += 2) {
            bytes[i] = m_Parallel.Read(port & 7);
            bytes[i + 1] = 0;
        }
    } else {
        error = ERROR_INVALID_FUNCTION;
        return FALSE;
    }
    if (returned)
        *returned = code == kIoctlPortReadBuffer ? outSize : 1;
    return TRUE;
}

void CSimCmdDevice::Firmware(Member& member, DWORD code, const unsigned char* data, DWORD size)
{
    ++member.downloads;
    // Cleared up front, so a bad download cancels an earlier good one that has not been started
    // yet. A member whose firmware already runs is not affected.
    member.firmwareReceived = false;
    const size_t length = m_Firmware.size();
    // Rounds up to whole packets: 5000 bytes become 79 packets, or 5056 bytes.
    const size_t rounded = (length + kPacket - 1) / kPacket * kPacket;
    if (code != kIoctlFirmware) {
        m_Context.ProtocolError("firmware through I/O control 0x%08lX", code);
        return;
    }
    // Has to precede the comparison, which reads the full image length from the data.
    if (size != rounded) {
        m_Context.ProtocolError("firmware of %lu bytes, expected %u rounded to %u", size,
                                static_cast<unsigned>(length), static_cast<unsigned>(rounded));
        return;
    }
    if (std::memcmp(data, m_Firmware.data(), length) != 0) {
        m_Context.ProtocolError("firmware bytes differ from the image");
        return;
    }
    // For the default image these are bytes 5000 to 5055, which have to be zero.
    for (size_t i = length; i < rounded; ++i) {
        if (data[i]) {
            m_Context.ProtocolError("firmware padding byte %u is 0x%02X", static_cast<unsigned>(i), data[i]);
            return;
        }
    }
    member.firmwareReceived = true;
}

void CSimCmdDevice::Request(Member& member, const unsigned char* request)
{
    // Both checks only log. The request is carried out and its reply replaces the unread one.
    if (m_ReplyPending)
        m_Context.ProtocolError("request 0x%02X before the reply of the last one was read", request[0]);
    if (request[1] != 1)
        m_Context.ProtocolError("request 0x%02X with byte 1 = %u", request[0], request[1]);
    std::memset(m_Reply, 0, sizeof m_Reply);
    m_ReplyPending = true;
    unsigned char status = kStatusOk;
    const unsigned char command = request[0];
    // Until the firmware runs, request 0x69 is the one command that can succeed, and only after a
    // good download; other commands leave the device state alone.
    if (!member.firmwareLoaded) {
        if (command == 0x69 && member.firmwareReceived)
            member.firmwareLoaded = true;
        else
            status = kStatusNoFirmware;
        m_Reply[0] = status;
        return;
    }
    switch (command) {
    case 0x20:
        // The answer is OK even for a bad window; the start command is what refuses it.
        DecodeWindow(request);
        break;
    case 0x22:
        std::memcpy(m_Afe, request + 2, sizeof m_Afe);
        break;
    case 0x76:
        // Six words, low byte first, from bytes 2 to 13 of the request.
        for (int i = 0; i < 6; ++i)
            m_Exposure[i] = static_cast<unsigned short>(Word(request + 2 + 2 * i));
        break;
    case 0x43:
        if (!m_Window.valid)
            status = kStatusNoWindow;
        else
            StartScan();
        break;
    case 0x42:
        // Unread bytes are given up: from here on Read succeeds with 0 bytes.
        m_Scanning = false;
        ++m_EndScans;
        break;
    case 0x35:
        // StartScan loads this count. With 2 busy polls set, the first two polls answer busy and
        // the third OK.
        if (m_BusyLeft > 0) {
            --m_BusyLeft;
            ++m_BusyAnswers;
            status = kStatusBusy;
        }
        break;
    case 0x69:
        break;
    default:
        m_Context.Warning("command 0x%02X is not known", command);
        status = kStatusUnknown;
        break;
    }
    m_Reply[0] = status;
}

void CSimCmdDevice::DecodeWindow(const unsigned char* r)
{
    SimCmdWindow w = {};
    w.top = Word(r + 2);
    w.linesSpanned = Word(r + 4);
    w.left = Word(r + 6);
    w.pixelsSpanned = Word(r + 8);
    w.modeWord = Word(r + 10);
    w.colourMode = w.modeWord & 7;
    w.bitsPerSample = DepthOf(w.modeWord, &w.wide);
    w.resolution = Word(r + 12);
    w.packetsPerLine = Word(r + 14);
    w.bytesPerLine = Word(r + 16);
    const unsigned channels = w.colourMode == 4 ? 3 : 1;
    // In colour mode 4 the word counts the lines of three channels: 300 means 100 output lines.
    w.outputLines = Word(r + 18) / channels;
    // For packed 10-bit samples, 1275 bytes hold 10200 / 10 = 1020 pixels.
    w.outputPixels = w.bytesPerLine * 8 / WireBits(w.bitsPerSample, w.wide);
    w.flags20 = r[20];
    w.lampOff = r[21] & 1;
    w.param29 = Word(r + 22);
    w.param30 = Word(r + 24);
    w.valid = 1;
    // The one check that makes the window invalid; the mismatches below are merely logged.
    // MakeLine divides by the resolution, so 0 must not get through.
    if (w.resolution == 0 || w.resolution > kSourceDpi) {
        m_Context.ProtocolError("window at %u dpi", w.resolution);
        w.valid = 0;
    }
    // The division drops a partial packet: 2550 bytes in one channel count as 39 packets.
    if (w.bytesPerLine * channels / kPacket != w.packetsPerLine)
        m_Context.ProtocolError("window of %u bytes per line counts %u packets", w.bytesPerLine, w.packetsPerLine);
    // The pixels and lines the span covers at the window's resolution.
    if (w.valid) {
        // 1000 source pixels at 300 dpi cover 500. One extra output pixel is tolerated, so 501
        // passes and 502 is logged; lines get no such allowance.
        const unsigned covered = static_cast<unsigned>(std::ceil(w.pixelsSpanned * w.resolution / kSourceDpi));
        if (w.outputPixels > covered + 1)
            m_Context.ProtocolError("window of %u output pixels spans only %u source pixels", w.outputPixels,
                                    w.pixelsSpanned);
        const unsigned lines = static_cast<unsigned>(std::ceil(w.linesSpanned * w.resolution / kSourceDpi));
        if (w.outputLines > lines)
            m_Context.ProtocolError("window of %u output lines spans only %u source lines", w.outputLines,
                                    w.linesSpanned);
    }
    // An invalid window replaces the previous one too, so a start after it is refused.
    m_Window = w;
}

void CSimCmdDevice::StartScan()
{
    // Counts a start that abandons a scan with bytes still waiting.
    if (m_Scanning && m_StreamPos < m_StreamTotal)
        ++m_RestartsUnread;
    ++m_Starts;
    m_Scanning = true;
    // The snap comes before the lead is noted, so rendered lines are measured from the snapped
    // position.
    m_Paper.SnapToLine();
    m_StartLead = m_Paper.Sheet() ? m_Paper.Lead() : 0;
    m_LinesMoved = 0;
    // Each scan gets the full number of busy polls again.
    m_BusyLeft = m_BusyPolls;
    m_StreamPos = 0;
    m_LineNumber = -1;
    if (m_bFixedStream) {
        m_StreamBytes = m_FixedStream;
        m_StreamTotal = m_StreamBytes.size();
        // A fixed stream serves one scan; the next one renders the sheet again unless SetStream is
        // called.
        m_bFixedStream = false;
        return;
    }
    m_StreamBytes.clear();
    if (m_Window.bitsPerSample != 8) {
        m_Context.Warning("the device streams sheet lines at 8 bits only, not %d", m_Window.bitsPerSample);
        // The scan still counts as running, but its reads return no bytes.
        m_StreamTotal = 0;
        return;
    }
    m_StreamTotal = static_cast<unsigned long>(m_Window.outputLines) * m_Window.bytesPerLine;
}

unsigned char CSimCmdDevice::Level(int element, double reflectance, bool lit) const
{
    if (element < 0 || element >= SIM_CMD_ELEMENTS)
        return 0;
    // The flaws depend on seed and element, not on the line, so an element keeps its dark level
    // and span throughout a scan.
    const unsigned seed = m_Context.model.seed + 0x22;
    const double dark = std::round(kDarkBase + kDarkFlaw * SimHashUnit(seed, element, 0));
    const double span = std::round(kSpanBase + kSpanFlaw * SimHashUnit(seed, element, 1));
    // With dark 10 and span 200 a reflectance of 0.5 gives 110. Without the lamp the dark level is
    // left whatever the paper shows.
    double level = lit ? dark + reflectance * span : dark;
    return static_cast<unsigned char>(std::min(255.0, std::max(0.0, std::round(level))));
}

// Output line l is source line ceil(l x 600 / dpi) from the sheet's leading
// edge, output pixel j the element ceil(j x 600 / dpi); neither reaches past
// the window's span, whose last line and pixel stand in for any beyond.
// The sheet moves one line for every source line read.
void CSimCmdDevice::MakeLine(unsigned long line, unsigned char* out)
{
    const unsigned dpi = m_Window.resolution;
    // An empty span counts as one line, since subtracting 1 from 0 would wrap to a huge limit.
    const unsigned long lastLine = m_Window.linesSpanned ? m_Window.linesSpanned - 1 : 0;
    const unsigned long lastPixel = m_Window.pixelsSpanned ? m_Window.pixelsSpanned - 1 : 0;
    const unsigned long source = std::min((line * 600 + dpi - 1) / dpi, lastLine);
    // Measured from the lead at scan start to the middle of the source line, so the moves made
    // below do not shift the result.
    const double y = m_StartLead + (source + 0.5) / kSourceDpi;
    const CSimSheet* sheet = m_Paper.Sheet();
    if (source + 1 > m_LinesMoved) {
        m_Paper.Move((source + 1 - m_LinesMoved) / kSourceDpi);
        m_LinesMoved = source + 1;
    }
    for (unsigned j = 0; j < m_Window.bytesPerLine; ++j) {
        const int element =
            static_cast<int>(std::min((static_cast<unsigned long>(j) * 600 + dpi - 1) / dpi, lastPixel));
        // The elements run against x: element 0 sees the largest x, and the last one lies half a
        // pixel from 0.
        const double x = (SIM_CMD_ELEMENTS - 1 - element + 0.5) / kSourceDpi;
        // Where no sheet lies under the element, the backing shows through.
        float rgb[3] = {m_Paper.Backing()[0], m_Paper.Backing()[1], m_Paper.Backing()[2]};
        if (sheet && x >= 0 && x < sheet->Width() && y >= 0 && y < sheet->Length())
            sheet->At(x, y, rgb);
        // Gives a single grey sample per byte, the mean of the three colours.
        out[j] = Level(element, (rgb[0] + rgb[1] + rgb[2]) / 3.0, !m_Window.lampOff);
    }
}

DWORD CSimCmdDevice::Stream(unsigned char* out, DWORD size)
{
    DWORD given = 0;
    while (given < size && m_StreamPos < m_StreamTotal) {
        // Fixed bytes bypass the window and the sheet. An empty fixed stream has a total of 0, so
        // the loop never gets here.
        if (!m_StreamBytes.empty()) {
            out[given++] = m_StreamBytes[m_StreamPos++];
            continue;
        }
        const unsigned long line = m_StreamPos / m_Window.bytesPerLine;
        if (static_cast<long>(line) != m_LineNumber) {
            m_Line.resize(m_Window.bytesPerLine);
            MakeLine(line, m_Line.data());
            m_LineNumber = static_cast<long>(line);
        }
        out[given++] = m_Line[m_StreamPos % m_Window.bytesPerLine];
        ++m_StreamPos;
    }
    m_BytesStreamed += given;
    return given;
}

BOOL CSimCmdDevice::Read(unsigned value, void* buffer, DWORD size, DWORD* read, DWORD& error, bool& unplugAfter)
{
    if (read)
        *read = 0;
    Handle& handle = m_Handles[value];
    unplugAfter = false;
    if (handle.unplugged) {
        error = ERROR_DEVICE_NOT_CONNECTED;
        return FALSE;
    }
    if (!handle.pipe)
        m_Context.ProtocolError("read of %lu bytes from an interface handle", size);
    // The three faults are evaluated before any of them acts, so each one counts this read even if
    // another makes it fail.
    const bool fails = FaultFires(SIM_CMD_FAULT_READ_FAILS);
    const bool shortRead = FaultFires(SIM_CMD_FAULT_READ_SHORT);
    // Only reported here: the member list and the handles stay as they are, and the flag can be
    // set on a failing read too.
    unplugAfter = FaultFires(SIM_CMD_FAULT_UNPLUG_AFTER_READ);
    if (fails) {
        error = ERROR_GEN_FAILURE;
        return FALSE;
    }
    if (size % kPacket)
        m_Context.ProtocolError("pipe read of %lu bytes, not whole packets", size);
    // A short read asks for half the size and still succeeds. Without a scan the count is 0, also
    // with success.
    DWORD got = m_Scanning ? Stream(static_cast<unsigned char*>(buffer), shortRead ? size / 2 : size) : 0;
    if (read)
        *read = got;
    return TRUE;
}

HDEVINFO CSimCmdDevice::GetClassDevs(const GUID* classGuid, DWORD flags, DWORD& error)
{
    // The class and both flags have to match exactly; no set is created otherwise.
    if (!classGuid || std::memcmp(classGuid, &kInterfaceClass, sizeof(GUID)) != 0 ||
        flags != (DIGCF_PRESENT | DIGCF_DEVICEINTERFACE)) {
        m_Context.ProtocolError("device set of another class or flags 0x%lX", flags);
        error = ERROR_INVALID_PARAMETER;
        return INVALID_HANDLE_VALUE;
    }
    unsigned value = m_NextSet;
    m_NextSet += 4;
    m_Sets[value] = true;
    return reinterpret_cast<HDEVINFO>(static_cast<uintptr_t>(value));
}

BOOL CSimCmdDevice::EnumInterfaces(HDEVINFO set, const GUID* classGuid, DWORD member,
                                   SP_DEVICE_INTERFACE_DATA* data, DWORD& error)
{
    if (!m_Sets.count(static_cast<unsigned>(reinterpret_cast<uintptr_t>(set)))) {
        m_Context.ProtocolError("enumeration in a device set that is not open");
        error = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    // cbSize has to be filled in by the caller before the call, as the Windows function requires.
    if (!data || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA) || !classGuid ||
        std::memcmp(classGuid, &kInterfaceClass, sizeof(GUID)) != 0) {
        m_Context.ProtocolError("interface enumeration with a bad record or class");
        error = ERROR_INVALID_USER_BUFFER;
        return FALSE;
    }
    // This error marks the regular end of the list, so it is not logged as a breach.
    if (member >= m_Members.size()) {
        error = kNoMoreItems;
        return FALSE;
    }
    // An empty slot fails with a different error from the end of the list, so a caller can step
    // over it to later members.
    if (m_Members[member].kind == SIM_CMD_MEMBER_NONE) {
        error = ERROR_GEN_FAILURE;
        return FALSE;
    }
    data->InterfaceClassGuid = kInterfaceClass;
    data->Flags = SPINT_ACTIVE;
    // Carries the member index to GetDetail, offset by 1 so that 0 means a record that was not
    // enumerated.
    data->Reserved = member + 1;
    return TRUE;
}

BOOL CSimCmdDevice::GetDetail(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data, SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail,
                              DWORD size, DWORD* required, DWORD& error)
{
    if (!m_Sets.count(static_cast<unsigned>(reinterpret_cast<uintptr_t>(set))) || !data || data->Reserved == 0 ||
        data->Reserved > m_Members.size()) {
        m_Context.ProtocolError("interface detail of an interface that was not enumerated");
        error = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    const std::string path = Path(static_cast<int>(data->Reserved - 1));
    // The offset of DevicePath is 4, so an 80-character path needs 4 + 80 + 1 = 85 bytes.
    const DWORD needed = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) + path.size() + 1);
    // Set before the checks below, so the caller learns the size even when the call then fails.
    if (required)
        *required = needed;
    // A size query fails by design: the caller reads the needed size, allocates and calls again.
    if (!detail) {
        if (size != 0)
            m_Context.ProtocolError("size query with a size of %lu", size);
        error = ERROR_INSUFFICIENT_BUFFER;
        return FALSE;
    }
    // The header size is fixed whatever the path length; passing the full buffer size here is
    // refused.
    if (detail->cbSize != kDetailHeaderSize) {
        m_Context.ProtocolError("interface detail with a header size of %lu", detail->cbSize);
        error = ERROR_INVALID_USER_BUFFER;
        return FALSE;
    }
    if (size < needed) {
        error = ERROR_INSUFFICIENT_BUFFER;
        return FALSE;
    }
    std::memcpy(detail->DevicePath, path.c_str(), path.size() + 1);
    return TRUE;
}

BOOL CSimCmdDevice::DestroyList(HDEVINFO set, DWORD& error)
{
    // Erasing makes the set unknown, so a later enumeration or second destroy is logged and fails.
    if (!m_Sets.erase(static_cast<unsigned>(reinterpret_cast<uintptr_t>(set)))) {
        m_Context.ProtocolError("destroy of a device set that is not open");
        error = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    return TRUE;
}

BOOL CSimCmdDevice::Version(OSVERSIONINFOA* info, DWORD& error) const
{
    // The size has to match exactly, so the longer OSVERSIONINFOEXA record is refused as well.
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        error = ERROR_INSUFFICIENT_BUFFER;
        return FALSE;
    }
    *info = m_Version;
    return TRUE;
}
