// What the tests of the command-driven scanner read back: the 64-byte
// requests they expect, the simulated device's protocol errors and state,
// and the message boxes a dialog script answered.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "sim/scansim.h"
#include "sim/scansim_cmd.h"
#include "tools/host/ui_automation.h"

// A request block: its first bytes, the rest of the 64 zero.
inline std::vector<unsigned char> CommandRequest(std::initializer_list<int> head)
{
    std::vector<unsigned char> request(64, 0);
    size_t i = 0;
    for (int byte : head)
        request[i++] = static_cast<unsigned char>(byte);
    return request;
}

inline std::vector<std::string> SimProtocolErrors()
{
    std::vector<std::string> errors;
    char text[512];
    for (int i = 0; i < SimGetProtocolErrorCount(); ++i)
        if (SimGetProtocolError(i, text, sizeof text))
            errors.push_back(text);
    return errors;
}

// The sizes of the data reads the device was asked for, in order.
inline std::vector<unsigned> SimReadSizes()
{
    std::vector<unsigned> sizes;
    for (int i = 0; i < SimGetCallCount(); ++i) {
        SimCall call;
        if (SimGetCall(i, &call) && call.kind == SIM_CALL_READ)
            sizes.push_back(call.size);
    }
    return sizes;
}

inline SimCmdState SimCmdCurrentState()
{
    SimCmdState state;
    SimCmdGetState(&state);
    return state;
}

// The message boxes the script saw, as caption + ": " + text.
inline std::vector<std::string> MessageBoxesSeen(const CDialogScript& script)
{
    std::vector<std::string> boxes;
    for (const SeenDialog& seen : script.Seen())
        if (seen.isMessageBox)
            boxes.push_back(seen.caption + ": " + seen.text);
    return boxes;
}
