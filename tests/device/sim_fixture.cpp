/*
 * Keeps one simulated scanner, and at most one port and one model object, in step for each test,
 * and copies the simulator's logs into vectors. m_Model is the description they are all built
 * from: SetUp fills it, ResetSimulator rebuilds the simulator from it, and Port() and
 * InstallModel() take their ids from it when they create their objects. A test that changes
 * m_Model therefore has to call ResetSimulator before Port(). The register helpers go through
 * Port(), so the first of them opens the port.
 */
#include "sim_fixture.h"

CTestModel::CTestModel(unsigned short vendorId, unsigned short productId, int motorDpi, int mirror)
{
    m_VendorId = vendorId;
    m_ProductId = productId;
    m_MotorDpi = motorDpi;
    m_MirrorFlag = static_cast<short>(mirror);
    m_ResolutionMode = 2;
}

void SimTest::SetUp()
{
    SimDefaultModel(&m_Model);
    ResetSimulator();
}

void SimTest::TearDown()
{
    delete m_Port;
    m_Port = nullptr;
    pScannerPort = nullptr;
    delete m_ModelObject;
    m_ModelObject = nullptr;
    pScannerModel = nullptr;
}

// Ends any reference an earlier Port() call returned. The model object stays as it was, so after a
// change of ids InstallModel() has to be called again.
void SimTest::ResetSimulator()
{
    delete m_Port;
    m_Port = nullptr;
    pScannerPort = nullptr;
    SimReset(&m_Model);
}

CUsbScanPort& SimTest::Port()
{
    if (!m_Port) {
        m_Port = new CUsbScanPort(m_Model.vendorId, m_Model.productId);
        pScannerPort = m_Port;
    }
    return *m_Port;
}

void SimTest::InstallModel()
{
    delete m_ModelObject;
    m_ModelObject = new CTestModel(m_Model.vendorId, m_Model.productId, m_Model.motorDpi, m_Model.mirror);
    pScannerModel = m_ModelObject;
}

std::vector<SimCall> SimTest::Calls(int kind) const
{
    std::vector<SimCall> calls;
    for (int i = 0; i < SimGetCallCount(); ++i) {
        SimCall call;
        SimGetCall(i, &call);
        if (!kind || call.kind == kind)
            calls.push_back(call);
    }
    return calls;
}

std::vector<Bytes> SimTest::CallData(int kind) const
{
    std::vector<Bytes> data;
    for (int i = 0; i < SimGetCallCount(); ++i) {
        SimCall call;
        SimGetCall(i, &call);
        if (call.kind != kind)
            continue;
        Bytes bytes(call.dataLength);
        // A call without data still adds an empty entry, so for a nonzero kind entry n here
        // belongs to entry n of Calls(kind).
        if (!bytes.empty())
            SimGetCallData(i, bytes.data(), static_cast<int>(bytes.size()));
        data.push_back(bytes);
    }
    return data;
}

std::vector<unsigned char> SimTest::Commands() const
{
    std::vector<unsigned char> commands;
    for (int i = 0; i < SimGetCommandCount(); ++i) {
        SimCommand command;
        SimGetCommand(i, &command);
        commands.push_back(command.value);
    }
    return commands;
}

std::vector<SimPaperEvent> SimTest::PaperEvents(int kind) const
{
    std::vector<SimPaperEvent> events;
    for (int i = 0; i < SimGetPaperEventCount(); ++i) {
        SimPaperEvent event;
        SimGetPaperEvent(i, &event);
        if (!kind || event.kind == kind)
            events.push_back(event);
    }
    return events;
}

static std::vector<std::string> Texts(int count, int (*get)(int, char*, int))
{
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        char text[256];
        get(i, text, sizeof text);
        texts.push_back(text);
    }
    return texts;
}

std::vector<std::string> SimTest::ProtocolErrors() const
{
    return Texts(SimGetProtocolErrorCount(), SimGetProtocolError);
}

std::vector<std::string> SimTest::Warnings() const { return Texts(SimGetWarningCount(), SimGetWarning); }

SimSheetState SimTest::Sheet() const
{
    SimSheetState state;
    SimGetSheetState(&state);
    return state;
}

void SimTest::Set(unsigned char reg, unsigned char value) { Port().WriteRegister(reg, value); }

void SimTest::SetWord(unsigned char reg, unsigned value)
{
    // High byte first: 2000 is 0x07D0, so SetWord(0x20, 2000) puts 0x07 in 0x20 and 0xD0 in 0x21.
    // Bits above the sixteenth are dropped.
    Set(reg, static_cast<unsigned char>(value >> 8));
    Set(reg + 1, static_cast<unsigned char>(value));
}

unsigned char SimTest::Get(unsigned char reg) { return Port().ReadRegister(reg); }

// The writes go to the chip alone and leave g_RegisterImage as it was, so a set-up block sent
// afterwards would overwrite those from 0x09 up.
void SimTest::StartDarkRead(int pixels)
{
    const SimSensorSet& set = Set600();
    Set(0x09, 0x18);
    Set(0x0B, static_cast<unsigned char>(set.sensorMode));
    SetWord(0x1E, set.startPixel);
    SetWord(0x20, 2000);
    SetWord(0x22, set.startPixel);
    SetWord(0x24, set.startPixel + pixels);
    Set(0x26, 0x14);
    Set(0x29, 0);
    for (unsigned char reg = 0x38; reg <= 0x3A; ++reg)
        Set(reg, 0);
    for (unsigned char reg = 0x3B; reg <= 0x3D; ++reg)
        Set(reg, 1);
    Set(0x42, 0x20);
    Set(0x43, 0);
    Set(0x45, 0);
    // Last, because this write starts the read with whatever the other registers hold.
    Set(0x07, 0x03);
}

SimSheetSpec UniformSheet(double reflectance, double width, double length)
{
    SimSheetSpec spec = {};
    spec.kind = SIM_SHEET_UNIFORM;
    spec.width = width;
    spec.length = length;
    spec.reflectance[0] = spec.reflectance[1] = spec.reflectance[2] = reflectance;
    return spec;
}
