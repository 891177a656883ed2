// The bulk writes of the simulator's transcript, for the tests that make
// the scanner miss one of them.
#pragma once

#include <vector>

#include "sim/scansim.h"

typedef std::vector<unsigned char> Bytes;

// Every bulk write since the logs were cleared, in order.
inline std::vector<Bytes> BulkWrites()
{
    std::vector<Bytes> writes;
    for (int i = 0; i < SimGetCallCount(); ++i) {
        SimCall call;
        if (!SimGetCall(i, &call) || call.kind != SIM_CALL_WRITE)
            continue;
        Bytes data(call.dataLength);
        SimGetCallData(i, data.data(), call.dataLength);
        writes.push_back(data);
    }
    return writes;
}

// A read header: the command and the length of the data to come.
inline bool IsReadHeader(const Bytes& w)
{
    return w.size() == 4 && (w[0] == 1 || w[0] == 3);
}
