// The exported functions of scansim.dll.
#include <algorithm>
#include <cstring>

#include "scansim.h"
#include "simulator.h"

namespace {

// Gives the simulator a flat C interface over a single CSimulator instance, so every function sees
// the state that earlier calls left. One group sets up the model, sheets, options and faults.
// Another reads back logs and state, copying entries into the caller's memory and returning 0 for
// a bad index or null buffer. The SimSeam functions at the end carry the driver's own calls, each
// measured by a timer object.
CSimulator& Sim() { return CSimulator::Instance(); }

int CopyText(const std::vector<std::string>& list, int index, char* text, int size)
{
    // An empty buffer is refused because the code below writes at size - 1, which needs at least
    // one byte.
    if (index < 0 || index >= static_cast<int>(list.size()) || !text || size <= 0)
        return 0;
    // strncpy adds no terminator when the text fills the space, so the next line sets it. With
    // size 4, "abcdef" arrives as "abc"; the result is still 1, so a cut text is not reported.
    std::strncpy(text, list[index].c_str(), size - 1);
    text[size - 1] = 0;
    return 1;
}

bool UsableModel(const SimModel& model)
{
    // Checked before the loop, because setCount limits the index into sets.
    if (model.setCount < 1 || model.setCount > 2 || model.motorDpi <= 0)
        return false;
    for (int s = 0; s < model.setCount; ++s)
        if (model.sets[s].dpi <= 0 || model.sets[s].pixels <= 0 || model.sets[s].startPixel < 0)
            return false;
    // Both distances must be positive and sensor 1 the farther one: 30 and 10 pass, 10 and 30 or
    // two equal values do not.
    return model.sensor1Distance > model.sensor2Distance && model.sensor2Distance > 0;
}

// Adds the host time of one seam call to the simulator's account.
class CSeamTimer {
public:
    CSeamTimer() { QueryPerformanceCounter(&m_Start); }
    // Runs when the seam function returns, after its return expression has been evaluated, so the
    // simulator's whole work is inside the measured span.
    ~CSeamTimer()
    {
        static LARGE_INTEGER frequency;
        // The counter's frequency is fixed while the system runs, so it is asked for once. The
        // static starts at zero, which marks it as not yet read.
        if (!frequency.QuadPart)
            QueryPerformanceFrequency(&frequency);
        LARGE_INTEGER end;
        QueryPerformanceCounter(&end);
        CSimContext& context = Sim().Context();
        // Ticks to milliseconds: 5,000 ticks at 10,000,000 per second add 0.5. Converting to
        // double first keeps the fraction that an integer division would lose.
        context.seamMs += static_cast<double>(end.QuadPart - m_Start.QuadPart) * 1000.0 / frequency.QuadPart;
        ++context.seamCalls;
    }
    // A copy would run the destructor a second time and count one call twice.
    CSeamTimer(const CSeamTimer&) = delete;
    CSeamTimer& operator=(const CSeamTimer&) = delete;

private:
    LARGE_INTEGER m_Start;
};

}  // namespace

extern "C" {

void SimReset(const SimModel* model)
{
    SimModel use;
    // The default is filled in first and replaced only by a description that passes the check, so
    // Reset gets a usable model even for null.
    SimDefaultModel(&use);
    if (model && UsableModel(*model))
        use = *model;
    Sim().Reset(use);
    // Null asks for the default and brings no warning; only a rejected description does. It is
    // added after Reset, so clearing the logs there could not drop it.
    if (model && !UsableModel(*model))
        Sim().Context().Warning("unusable model description; the default model runs");
}

void SimSetDevice(int index, unsigned short vendorId, unsigned short productId)
{
    Sim().SetDevice(index, vendorId, productId);
}

void SimRemoveDevice(int index) { Sim().RemoveDevice(index); }
void SimUnplug(void) { Sim().Unplug(); }
int SimOpenHandleCount(void) { return Sim().OpenHandleCount(); }

int SimInsertSheet(const SimSheetSpec* spec)
{
    if (!spec)
        return 0;
    const bool card = spec->kind == SIM_SHEET_CARD;
    // The model decides which calibration sheet is meant, so the same spec can give a different
    // sheet and default length after a reset with another model.
    const bool plain = spec->kind == SIM_SHEET_CALIBRATION && Sim().Context().model.plainCalibrationSheet;
    // Width and length fall back separately when zero or negative: a card with width 0 and length
    // 50 becomes kCardWidth by 50.
    double width = spec->width > 0 ? spec->width : card ? kCardWidth : kLetterWidth;
    double length = spec->length > 0 ? spec->length : card ? kCardLength : plain ? kPlainCalibrationLength : kLetterLength;
    std::unique_ptr<CSimSheet> sheet;
    switch (spec->kind) {
    case SIM_SHEET_CHART:
        sheet = CreateChartSheet(width, length);
        break;
    case SIM_SHEET_CALIBRATION:
        sheet = plain ? CreatePlainCalibrationSheet(width, length) : CreateCalibrationSheet(width, length);
        break;
    case SIM_SHEET_CARD:
        sheet = CreateCardSheet(width, length);
        break;
    case SIM_SHEET_UNIFORM:
        sheet = CreateUniformSheet(width, length, spec->reflectance);
        break;
    case SIM_SHEET_BMP:
        // Receives the sizes as the caller gave them, not the defaults worked out above, so a zero
        // reaches the loader as zero.
        sheet = LoadBmpSheet(spec->bmpPath, spec->bmpDpi, spec->width, spec->length);
        break;
    default:
        break;
    }
    // Ownership of the sheet passes to the paper path. An unknown kind arrives here as a null
    // pointer, and Insert's answer decides the result.
    return Sim().Paper().Insert(std::move(sheet), spec->jamAt) ? 1 : 0;
}

void SimRemoveSheet(void) { Sim().Paper().Remove(); }

void SimSetBacking(double red, double green, double blue) { Sim().Paper().SetBacking(red, green, blue); }

void SimGetSheetState(SimSheetState* state)
{
    if (!state)
        return;
    const CSimPaperPath& paper = Sim().Paper();
    *state = SimSheetState();
    state->present = paper.Sheet() != nullptr;
    state->lead = paper.Lead();
    state->width = paper.Sheet() ? paper.Sheet()->Width() : 0;
    state->length = paper.Sheet() ? paper.Sheet()->Length() : 0;
    state->sensor1 = paper.CoversSensor1();
    state->sensor2 = paper.CoversSensor2();
    state->jammed = paper.Jammed();
    state->ejected = paper.Ejected();
}

int SimSheetReflectance(double x, double y, double rgb[3])
{
    const CSimPaperPath& paper = Sim().Paper();
    const CSimSheet* sheet = paper.Sheet();
    // Starts from the backing colour, which is what the caller gets for a point beside the sheet
    // or with no sheet in place.
    float value[3] = {paper.Backing()[0], paper.Backing()[1], paper.Backing()[2]};
    // The near edges belong to the sheet and the far ones do not: at width 100, x = 99.5 is on it
    // and x = 100 is off. The null test comes first because the rest reads the sheet.
    bool on = sheet && x >= 0 && y >= 0 && x < sheet->Width() && y < sheet->Length();
    if (on)
        sheet->At(x, y, value);
    for (int c = 0; c < 3; ++c)
        rgb[c] = value[c];
    return on ? 1 : 0;
}

void SimSetButtons(int mask) { Sim().Chip().SetButtons(mask); }

int SimGetZoneLogCount(void) { return static_cast<int>(Sim().Context().zoneLog.size()); }

int SimGetZoneLogEntry(int index, SimZoneEntry* entry)
{
    const std::vector<SimZoneEntry>& log = Sim().Context().zoneLog;
    if (!entry || index < 0 || index >= static_cast<int>(log.size()))
        return 0;
    *entry = log[index];
    return 1;
}

int SimGetPaperEventCount(void) { return static_cast<int>(Sim().Context().paperEvents.size()); }

int SimGetPaperEvent(int index, SimPaperEvent* event)
{
    const auto& events = Sim().Context().paperEvents;
    if (index < 0 || index >= static_cast<int>(events.size()) || !event)
        return 0;
    *event = events[index];
    return 1;
}

unsigned char SimGetRegister(int reg) { return Sim().Chip().Peek(static_cast<unsigned>(reg)); }

int SimGetRam(unsigned long address, unsigned char* buffer, int length)
{
    const std::vector<unsigned char>& ram = Sim().Chip().Ram();
    if (!buffer || length <= 0 || address >= ram.size())
        return 0;
    // Cuts the read at the end of the RAM: with 1000 bytes, address 990 and length 20 give 10. The
    // check above has already ruled out a negative length, which would turn huge as unsigned, and
    // an address past the end.
    int count = static_cast<int>(std::min<unsigned long>(length, ram.size() - address));
    std::memcpy(buffer, &ram[address], count);
    return count;
}

void SimFillRamGarbage(unsigned seed) { Sim().Chip().FillRamGarbage(seed); }

int SimGetElement(int clock, SimElement* element)
{
    return element ? Sim().Chip().GetElement(clock, element) : 0;
}

void SimGetReadInfo(SimReadInfo* info)
{
    if (info)
        Sim().Chip().GetReadInfo(info);
}

void SimSetOption(int option, int value)
{
    CSimContext& context = Sim().Context();
    switch (option) {
    case SIM_OPT_STRICT:
        context.strict = value;
        break;
    case SIM_OPT_SNAP_TO_LINE:
        context.snapToLine = value;
        break;
    case SIM_OPT_PATTERN:
        context.pattern = value;
        break;
    case SIM_OPT_NOISE:
        // Negative noise is stored as zero.
        context.noiseHundredths = value > 0 ? value : 0;
        break;
    case SIM_OPT_REFILL:
        // Refill is kept by the paper path, not the context, and any nonzero value turns it on.
        Sim().Paper().SetRefill(value != 0);
        break;
    default:
        break;
    }
}

int SimGetCallCount(void) { return Sim().CallCount(); }

int SimGetCall(int index, SimCall* call)
{
    const SimCall* found = Sim().Call(index);
    if (!found || !call)
        return 0;
    *call = *found;
    return 1;
}

int SimGetCallData(int index, unsigned char* buffer, int size)
{
    const std::vector<unsigned char>* data = Sim().CallData(index);
    // A result of 0 can mean a bad index, an unusable buffer or a call that logged no data;
    // SimGetCall tells whether the index exists.
    if (!data || !buffer || size <= 0)
        return 0;
    int count = static_cast<int>(std::min<size_t>(size, data->size()));
    std::memcpy(buffer, data->data(), count);
    return count;
}

int SimGetCommandCount(void) { return static_cast<int>(Sim().Context().commands.size()); }

int SimGetCommand(int index, SimCommand* command)
{
    const auto& commands = Sim().Context().commands;
    if (index < 0 || index >= static_cast<int>(commands.size()) || !command)
        return 0;
    *command = commands[index];
    return 1;
}

int SimGetProtocolErrorCount(void) { return static_cast<int>(Sim().Context().errors.size()); }

int SimGetProtocolError(int index, char* text, int size)
{
    return CopyText(Sim().Context().errors, index, text, size);
}

int SimGetWarningCount(void) { return static_cast<int>(Sim().Context().warnings.size()); }

int SimGetWarning(int index, char* text, int size) { return CopyText(Sim().Context().warnings, index, text, size); }

void SimClearLogs(void) { Sim().ClearLogs(); }

double SimGetTime(void) { return Sim().Context().timeMs; }

void SimAdvanceTime(double ms)
{
    // Zero and negative steps are ignored, so this function cannot turn the simulated clock back.
    if (ms > 0)
        Sim().Advance(ms);
}

void SimGetAccounting(SimAccounting* accounting)
{
    if (!accounting)
        return;
    const CSimContext& context = Sim().Context();
    // Host time spent inside seam calls, unlike SimGetTime, which reports the simulation's clock.
    accounting->seamMs = context.seamMs;
    accounting->seamCalls = context.seamCalls;
    accounting->pageMs = context.pageMs;
}

void SimInjectFault(int fault, int k) { Sim().InjectFault(fault, k); }
void SimClearFaults(void) { Sim().ClearFaults(); }

HANDLE SimSeamCreateFile(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags)
{
    // The timer needs a name: an unnamed temporary would be destroyed at the end of this statement
    // and measure nothing of the call below.
    CSeamTimer timer;
    return Sim().CreateFile(path, access, share, disposition, flags);
}

BOOL SimSeamDeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                            DWORD* returned)
{
    CSeamTimer timer;
    return Sim().DeviceIoControl(device, code, in, inSize, out, outSize, returned);
}

BOOL SimSeamReadFile(HANDLE file, void* buffer, DWORD size, DWORD* read)
{
    CSeamTimer timer;
    return Sim().ReadFile(file, buffer, size, read);
}

BOOL SimSeamWriteFile(HANDLE file, const void* buffer, DWORD size, DWORD* written)
{
    CSeamTimer timer;
    return Sim().WriteFile(file, buffer, size, written);
}

BOOL SimSeamCloseHandle(HANDLE handle)
{
    CSeamTimer timer;
    return Sim().CloseHandle(handle);
}

DWORD SimSeamGetLastError(void)
{
    // Asking for the error code is timed and counted as a seam call like the others, so seamCalls
    // is higher than the number of device operations alone.
    CSeamTimer timer;
    return Sim().LastError();
}

void SimSeamSleep(DWORD ms)
{
    CSeamTimer timer;
    Sim().Sleep(ms);
}

DWORD SimSeamGetTickCount(void)
{
    CSeamTimer timer;
    return Sim().TickCount();
}

}  // extern "C"
