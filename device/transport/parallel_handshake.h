// The bytes a parallel-port scanner of this family answers and expects in
// its handshake register, and the sequences that wake it for a firmware
// download and send it back to work. The library and the simulator's
// parallel device share them.
#pragma once

const unsigned char kParallelHandshakeRegister = 0xE4;
const unsigned char kParallelFirstAck = 0xA7;
const unsigned char kParallelConfirm = 0x5E;
const unsigned char kParallelSecondAck = 0xC3;

const int kParallelWakeLength = 32;
const unsigned char kParallelWakeSequence[kParallelWakeLength] = {
    0x55, 0xAA, 0x33, 0xCC, 0x0F, 0xF0, 0x69, 0x96, 0x55, 0xAA, 0x33, 0xCC, 0x0F, 0xF0, 0x69, 0x96,
    0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x21, 0x43, 0x65, 0x87, 0xA9, 0xCB, 0xED, 0x01,
};
// The exit sequence is the wake sequence with this last byte.
const unsigned char kParallelExitLastByte = 0x0F;
