// The port every register value, memory block and image byte of the chip
// passes through, and its bulk protocol.
#pragma once

#include <windows.h>

// The four bytes ahead of every chunk of a bulk transfer to the chip. A
// write chunk carries up to 60 data bytes after it; a read chunk is the
// header alone, and the chip answers with that many bytes.
struct BulkHeader {
    unsigned char command;  // the port's command bytes
    unsigned char reg;      // incrementing: start register + the chunk's offset, mod 256
    unsigned char lengthHigh;
    unsigned char lengthLow;
};
static_assert(sizeof(BulkHeader) == 4, "BulkHeader is four bytes on the wire");

class CScannerPort {
public:
    CScannerPort();
    virtual ~CScannerPort();

    virtual int Open();
    // -1 when nothing was held, else the result of closing it.
    virtual int Close();
    // 1 when every bulk write went out whole, 0 otherwise or with no device.
    virtual int WriteBlock(unsigned char startReg, const unsigned char* data, unsigned long length, int incrementing);
    virtual int WriteRegister(unsigned char reg, unsigned char value) final;
    // The register's value, 0 when the read failed.
    virtual unsigned char ReadRegister(unsigned char reg);
    // 1 when all bytes arrived; otherwise 0 with the unread rest zeroed.
    virtual int ReadBlock(unsigned char startReg, unsigned char* buffer, unsigned long length, int incrementing);
    virtual int ResetChip();
    virtual HANDLE GetHandle();
    virtual int IsOpen() final;

    // Bulk writes (read headers included) that failed since the port was made.
    unsigned long GetFailedWrites() const { return m_FailedWrites; }

protected:
    void NoteFailedWrite() { ++m_FailedWrites; }

    int m_bDeviceFound;
    unsigned long m_FailedWrites;
    const unsigned char m_ReadIncrementing;
    const unsigned char m_ReadFixed;
    const unsigned char m_WriteIncrementing;
    const unsigned char m_WriteFixed;
};

extern CScannerPort* pScannerPort;

// Whether a write to the chip failed since the watch began, for sequences
// whose steps return nothing: a chip that missed a write is set up wrong.
class CWriteWatch {
public:
    CWriteWatch() : m_Start(Failures()) {}
    int Intact() const { return Failures() == m_Start; }

private:
    static unsigned long Failures() { return pScannerPort ? pScannerPort->GetFailedWrites() : 0; }
    unsigned long m_Start;
};
