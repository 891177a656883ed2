// The preview window's ids: its child id on the page, its zoom cursor, the
// command it sends the page after a frame change, and the paper commands of
// its pop-up menu.
#pragma once

#define IDC_PREVIEW_WND 890
#define IDC_ZOOM_CURSOR 893
#define ID_FRAME_CHANGED 730
#define ID_PAPER_FIRST 1191
#define ID_PAPER_LAST 1198
