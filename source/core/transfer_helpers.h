// What every page of a transfer goes through before it starts, and the
// notice the host gets after one.
#pragma once

// Runs the calibration dialog while the scanner asks for calibration; false
// when the user cancels it.
bool CalibrateWhileNeeded();

// Asks for a sheet until the scanner senses one; false when the user
// cancels. Without a device library only Cancel ends the prompts.
bool WaitForPaper();

// WM_KEYDOWN ('0', lParam 2) to the host window, which every host but
// "TwainTest" gets when a transfer ends.
void PostTransferNotice();
