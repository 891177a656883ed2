// The command-driven scanner on a parallel port at 0x378: its port
// registers, the indexed registers behind them, the command handshake in
// register 0xE4, the window bytes after command 0x20 and the firmware
// download that the wake sequence opens and the exit sequence closes.
#pragma once

#include <vector>

#include "scansim_cmd.h"

class CSimParallelFake {
public:
    explicit CSimParallelFake(const std::vector<unsigned char>& expectedFirmware);

    void Reset();
    void SetSilent(bool silent) { m_bSilent = silent; }
    void SetAddress(unsigned char address) { m_Index = address; }
    // offset from the port base: 0 data, 1 status, 2 control, 3 EPP
    // address, 4 EPP data, 0x400 ECP FIFO, 0x402 ECR.
    void Write(unsigned offset, unsigned char value);
    unsigned char Read(unsigned offset);
    void GetState(SimParallelState* state) const;

private:
    void RegisterWrite(unsigned char index, unsigned char value);
    void CommandDone(unsigned char command);
    void DataByte(unsigned char value);

    const std::vector<unsigned char>& m_Expected;
    unsigned char m_Data;
    unsigned char m_Control;
    unsigned char m_Ecr;
    unsigned char m_Index;
    unsigned char m_Regs[256];
    int m_HandshakeStage;
    unsigned char m_Command;
    bool m_bSilent;
    int m_WakePos;
    bool m_bAwake;
    bool m_bDownloading;
    std::vector<unsigned char> m_Image;
    int m_Downloads;
    bool m_bLoaded;
    int m_WindowLeft;
    std::vector<unsigned char> m_Window;
    std::vector<unsigned char> m_Commands;
};
