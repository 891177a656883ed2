// The memory transfer's page, which spans several DAT_IMAGEMEMXFER calls.
#pragma once

// Ends a page the host left in its middle: the sheet is fed out, the page
// ended, the host window enabled again and the progress dialog closed, so
// the next memory transfer starts a fresh page. Nothing when none is active.
void EndMemoryXferPage();
