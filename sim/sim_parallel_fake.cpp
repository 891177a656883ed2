/*
 * Acts on each byte written to the port as the scanner would. Control strobes and the EPP offsets
 * both end in selecting a register or in DataByte, which fills the window while bytes are owed and
 * otherwise calls RegisterWrite. There the handshake register collects a command and its
 * confirmation before CommandDone records it, and the download register builds the firmware image.
 * Wake and exit sequences on the data lines frame that download, and the image is judged at the
 * exit.
 */
#include "sim_parallel_fake.h"

#include <algorithm>
#include <cstring>

#include "../device/transport/parallel_handshake.h"

namespace {

const unsigned kData = 0, kStatus = 1, kControl = 2, kEppAddress = 3, kEppData = 4, kEcr = 0x402;
const unsigned char kAddressStrobe = 0x0D, kDataStrobe = 0x07, kReadStrobe = 0x26, kAddressRead = 0x2C;
const unsigned char kControlIdle = 0x05;
const unsigned char kDownloadRegister = 0xFF, kDownloadOpen = 0x09, kDownloadByte = 0x0D;
const unsigned char kDownloadBusy = 0x04;
const int kWindowBytes = 19;
const unsigned char kWindowCommand = 0x20;

}  // namespace

// Only a reference to the expected firmware is kept, so the caller's vector must outlive this
// object.
CSimParallelFake::CSimParallelFake(const std::vector<unsigned char>& expectedFirmware) : m_Expected(expectedFirmware)
{
    Reset();
}

void CSimParallelFake::Reset()
{
    m_Data = 0;
    m_Control = kControlIdle;
    m_Ecr = 0x01;  // FIFO empty, mode 0
    m_Index = 0;
    std::memset(m_Regs, 0, sizeof m_Regs);
    m_HandshakeStage = 0;
    m_Command = 0;
    m_bSilent = false;
    m_WakePos = 0;
    m_bAwake = false;
    m_bDownloading = false;
    m_Image.clear();
    m_Downloads = 0;
    m_bLoaded = false;
    m_WindowLeft = 0;
    m_Window.clear();
    m_Commands.clear();
}

void CSimParallelFake::DataByte(unsigned char value)
{
    // After the window command the next 19 data bytes land here whichever register is selected;
    // the 20th is a register write again.
    if (m_WindowLeft > 0) {
        m_Window.push_back(value);
        --m_WindowLeft;
        return;
    }
    RegisterWrite(m_Index, value);
}

void CSimParallelFake::Write(unsigned offset, unsigned char value)
{
    switch (offset) {
    case kData:
        m_Data = value;
        // The wake and exit sequences arrive on the data lines with the control lines idle.
        if (m_Control == kControlIdle) {
            // Wake and exit share all bytes but the last, so m_WakePos counts the common part and
            // the final byte decides between them.
            if (m_WakePos < kParallelWakeLength - 1 && value == kParallelWakeSequence[m_WakePos]) {
                ++m_WakePos;
            } else if (m_WakePos == kParallelWakeLength - 1 && value == kParallelWakeSequence[m_WakePos]) {
                m_bAwake = true;
                m_WakePos = 0;
            } else if (m_WakePos == kParallelWakeLength - 1 && value == kParallelExitLastByte) {
                if (m_bDownloading) {
                    // The sizes are compared first because std::equal would otherwise read past
                    // the end of a shorter m_Expected. A download that does not match still counts
                    // in m_Downloads.
                    m_bLoaded = m_Image.size() == m_Expected.size() &&
                                std::equal(m_Image.begin(), m_Image.end(), m_Expected.begin());
                    ++m_Downloads;
                }
                m_bDownloading = m_bAwake = false;
                m_WakePos = 0;
            } else {
                // A byte that breaks the sequence may itself start a new one, so it counts as the
                // first match when it fits.
                m_WakePos = value == kParallelWakeSequence[0] ? 1 : 0;
            }
        }
        break;
    case kControl:
        // The strobe takes whatever the data port holds, so the data byte must be written first.
        // Writing the same strobe value again repeats the transfer.
        if (value == kAddressStrobe)
            m_Index = m_Data;
        else if (value == kDataStrobe)
            DataByte(m_Data);
        m_Control = value;
        break;
    case kEppAddress:
        m_Index = value;
        break;
    case kEppData:
        DataByte(value);
        break;
    case kEcr:
        m_Ecr = value;
        break;
    default:
        break;
    }
}

unsigned char CSimParallelFake::Read(unsigned offset)
{
    switch (offset) {
    case kData:
        if (m_Control == kReadStrobe)
            return m_Regs[m_Index];
        if (m_Control == kAddressRead)
            return m_Index;
        return m_Data;
    case kStatus:
        return 0;  // never busy
    case kControl:
        return m_Control;
    case kEppAddress:
        return m_Index;
    case kEppData:
        return m_Regs[m_Index];
    case kEcr:
        return m_Ecr;
    default:
        return 0;
    }
}

void CSimParallelFake::RegisterWrite(unsigned char index, unsigned char value)
{
    if (index == kParallelHandshakeRegister) {
        // The first write is the command, whatever its value, and the next must be the confirm
        // byte; other values are ignored and the stage stays at 1. Silence only withholds the
        // first acknowledgement.
        if (m_HandshakeStage == 0) {
            m_Command = value;
            m_HandshakeStage = 1;
            m_Regs[index] = m_bSilent ? 0 : kParallelFirstAck;
        } else if (value == kParallelConfirm) {
            m_HandshakeStage = 0;
            m_Regs[index] = kParallelSecondAck;
            CommandDone(m_Command);
        }
        return;
    }
    if (index == kDownloadRegister) {
        if (value == kDownloadOpen && m_bAwake && !m_bDownloading) {
            m_bDownloading = true;
            m_Image.clear();
        } else if (value == kDownloadByte && m_bDownloading) {
            // Address and data registers must be filled before this write: 0x12 in 0xFE and 0x34
            // in 0xFD give 0x1234. Gaps in the image are filled with zeros.
            const unsigned address = m_Regs[0xFE] << 8 | m_Regs[0xFD];
            if (m_Image.size() <= address)
                m_Image.resize(address + 1, 0);
            m_Image[address] = m_Regs[0xFC];
        }
        // The busy bit is dropped at once, so 0x0D reads back as 0x09 and a polling host never
        // waits.
        m_Regs[index] = static_cast<unsigned char>(value & ~kDownloadBusy);
        return;
    }
    m_Regs[index] = value;
}

void CSimParallelFake::CommandDone(unsigned char command)
{
    m_Commands.push_back(command);
    if (command == kWindowCommand) {
        m_Window.clear();
        m_WindowLeft = kWindowBytes;
    }
}

void CSimParallelFake::GetState(SimParallelState* state) const
{
    *state = SimParallelState();
    state->commandCount = static_cast<int>(m_Commands.size());
    // The list stops at the array's size, while commandCount still gives the full total.
    for (size_t i = 0; i < m_Commands.size() && i < sizeof state->commands; ++i)
        state->commands[i] = m_Commands[i];
    state->windowLength = static_cast<int>(m_Window.size());
    // At most kWindowBytes are ever collected, and state->window must have room for that many.
    std::copy(m_Window.begin(), m_Window.end(), state->window);
    state->address = m_Index;
    state->downloads = m_Downloads;
    state->firmwareLoaded = m_bLoaded;
    state->imageLength = static_cast<int>(m_Image.size());
}
