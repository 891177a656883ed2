// The bulk framing as the simulated chip receives it: chunk headers, chunks
// per write, read headers and read sizes, for the blocks the library sends.
#include <functional>

#include "device/chip/register_image.h"
#include "sim_fixture.h"

namespace {

// A chunk's 4-byte header, decoded. In the cases below commands 0 and 2 write, 1 and 3 read; 2 and
// 3 go with incrementing addresses, 0 and 1 with a fixed one.
struct Chunk {
    unsigned char command;
    unsigned char reg;
    unsigned length;
    bool operator==(const Chunk& o) const { return command == o.command && reg == o.reg && length == o.length; }
};

// One logged call: a write with its chunks, or a read of a size.
struct Transfer {
    int kind;
    std::vector<Chunk> chunks;
    unsigned readSize;
};

Transfer W(std::vector<Chunk> chunks) { return Transfer{SIM_CALL_WRITE, std::move(chunks), 0}; }
Transfer R(unsigned size) { return Transfer{SIM_CALL_READ, {}, size}; }

std::vector<Transfer> Repeat(int times, const Transfer& t) { return std::vector<Transfer>(times, t); }

std::vector<Transfer> operator+(std::vector<Transfer> a, const std::vector<Transfer>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The values wrap at 256 and, as 7 is odd, repeat only after 256 bytes. Neighbouring 60-byte
// chunks therefore differ (byte 0 is 3, byte 60 is 167), and swapped or repeated chunks show up in
// the payload check.
Bytes TestData(size_t n)
{
    Bytes data(n);
    for (size_t i = 0; i < n; ++i)
        data[i] = static_cast<unsigned char>(i * 7 + 3);
    return data;
}

// setUp may be null. It runs before the log is cleared, so its own transfers are not counted.
struct FramingCase {
    const char* name;
    std::function<void(CUsbScanPort&)> setUp;
    std::function<int(CUsbScanPort&)> action;
    int result;
    std::vector<Transfer> transfers;
    Bytes payload;  // the data bytes of all write chunks, in order (writes only)
};

class FramingTest : public SimTest {};

TEST_F(FramingTest, TransfersAreFramedAsTheChipExpects)
{
    // Static, so the lambdas without captures can use them.
    static Bytes data87 = TestData(87), data200 = TestData(200), data4096 = TestData(4096);
    // Holds the largest read, 0x20000 bytes, which is split at 0xF800: twice 0xF800 leaves 0x1000.
    // Each part has its own header write followed by its read.
    static Bytes buffer(0x20000);
    // A full write carries three chunks of 60 data bytes, 180 in all. 200 bytes thus take one full
    // write and one of 20; 4096 take 22 full writes (3960 bytes), then 60 + 60 + 16.
    const std::vector<Chunk> three60 = {{0, 6, 60}, {0, 6, 60}, {0, 6, 60}};

    // An incrementing write moves the register on with each chunk: 0x08 + 60 = 0x44, where the
    // last 27 of 87 bytes go. An incrementing read past 0xF800 names the same register, 0x10, in
    // both headers. The page block takes 84 bytes (0x5C - 8) from the image filled with 0x11 and
    // ends in 36 zeros; the tail block is 36 zeros whatever the image holds.
    const FramingCase cases[] = {
        {"87 bytes incrementing from 0x08", nullptr,
         [](CUsbScanPort& p) { return p.WriteBlock(0x08, data87.data(), 87, 1); }, 1,
         {W({{2, 0x08, 60}, {2, 0x44, 27}})}, data87},
        {"200 bytes fixed to 0x06", nullptr,
         [](CUsbScanPort& p) { return p.WriteBlock(0x06, data200.data(), 200, 0); }, 1,
         {W(three60), W({{0, 6, 20}})}, data200},
        {"single register write", nullptr, [](CUsbScanPort& p) { return p.WriteRegister(0x07, 0x20); }, 1,
         {W({{0, 0x07, 1}})}, {0x20}},
        {"4096-byte RAM bank", nullptr,
         [](CUsbScanPort& p) { return p.WriteBlock(0x06, data4096.data(), 4096, 0); }, 1,
         Repeat(22, W(three60)) + std::vector<Transfer>{W({{0, 6, 60}, {0, 6, 60}, {0, 6, 16}})}, data4096},
        {"120-byte page block", [](CUsbScanPort&) { std::fill(g_RegisterImage, g_RegisterImage + 128, 0x11); },
         [](CUsbScanPort&) { return SendPageBlock(); }, 1, {W({{2, 0x08, 60}, {2, 0x44, 60}})},
         [] { Bytes b(0x5C - 8, 0x11); b.resize(120, 0); return b; }()},
        {"36-byte tail block", [](CUsbScanPort&) { std::fill(g_RegisterImage, g_RegisterImage + 128, 0x11); },
         [](CUsbScanPort&) { return SendTailBlock(); }, 1, {W({{2, 0x5C, 36}})}, Bytes(36, 0)},
        {"RAM address of the green gamma bank", nullptr, [](CUsbScanPort&) { return SendRamAddressBlock(6); }, 1,
         {W({{2, 0x03, 3}})}, {0x06, 0x00, 0x00}},
        {"0x20000 image bytes", [this](CUsbScanPort&) { StartDarkRead(1000); },
         [](CUsbScanPort& p) { return p.ReadBlock(0x00, buffer.data(), 0x20000, 0); }, 1,
         {W({{1, 0, 0xF800}}), R(0xF800), W({{1, 0, 0xF800}}), R(0xF800), W({{1, 0, 0x1000}}), R(0x1000)}, {}},
        {"incrementing read past 0xF800", nullptr,
         [](CUsbScanPort& p) { return p.ReadBlock(0x10, buffer.data(), 0xF810, 1); }, 1,
         {W({{3, 0x10, 0xF800}}), R(0xF800), W({{3, 0x10, 0x10}}), R(0x10)}, {}},
        {"register read", nullptr, [](CUsbScanPort& p) { return p.ReadRegister(0x02) == 0x01 ? 1 : 0; }, 1,
         {W({{1, 0x02, 1}}), R(1)}, {}},
    };

    for (const FramingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSimulator();
        // The port is fetched before the log is cleared, so that opening it does not count among
        // the case's calls.
        Port();
        if (c.setUp)
            c.setUp(Port());
        SimClearLogs();

        EXPECT_EQ(c.result, c.action(Port()));

        std::vector<SimCall> calls = Calls();
        std::vector<Bytes> writes = CallData(SIM_CALL_WRITE);
        // Has to stop the test on a mismatch, as the loop indexes c.transfers by call number.
        ASSERT_EQ(c.transfers.size(), calls.size());
        Bytes payload;
        // Counts writes only: the writes vector has no entry for reads, so the call index i would
        // not fit it.
        size_t w = 0;
        for (size_t i = 0; i < calls.size(); ++i) {
            const Transfer& t = c.transfers[i];
            ASSERT_EQ(t.kind, calls[i].kind) << "call " << i;
            if (t.kind == SIM_CALL_READ) {
                EXPECT_EQ(t.readSize, calls[i].size) << "call " << i;
                EXPECT_EQ(t.readSize, calls[i].transferred) << "call " << i;
                continue;
            }
            const Bytes& bytes = writes[w++];
            std::vector<Chunk> chunks;
            for (size_t at = 0; at + 4 <= bytes.size();) {
                // The length is stored high byte first: F8 00 is 0xF800.
                Chunk chunk{bytes[at], bytes[at + 1], static_cast<unsigned>(bytes[at + 2] << 8 | bytes[at + 3])};
                chunks.push_back(chunk);
                bool isWrite = chunk.command == 0 || chunk.command == 2;
                // A read header has no data behind it, so the next header would follow after 4
                // bytes; a write chunk's data is skipped as well.
                size_t end = at + 4 + (isWrite ? chunk.length : 0);
                if (isWrite)
                    payload.insert(payload.end(), bytes.begin() + at + 4, bytes.begin() + std::min(end, bytes.size()));
                at = end;
            }
            EXPECT_TRUE(chunks == t.chunks) << "call " << i;
        }
        EXPECT_EQ(c.payload, payload);
        EXPECT_EQ(std::vector<std::string>(), ProtocolErrors());
    }
}

// A length of zero counts as success in both directions, and not even a header goes out.
TEST_F(FramingTest, AnEmptyWriteSendsNothing)
{
    Port();
    SimClearLogs();
    unsigned char byte = 0;
    EXPECT_EQ(1, Port().WriteBlock(0x08, &byte, 0, 1));
    EXPECT_EQ(1, Port().ReadBlock(0x00, &byte, 0, 0));
    EXPECT_TRUE(Calls().empty());
}

}  // namespace
