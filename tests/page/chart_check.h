// What a page of the simulator's letter-size test chart must show: its
// features' colours where they lie and their edges where they lie, so a
// wrong scale, offset, orientation, mirror or channel order shows.
#pragma once

#include "page_fixture.h"

// Checks every feature that lies inside the page's frame. mode: the page's
// scan mode (grey and 1-bit pages have no colours to compare).
void CheckChartPage(const ScannedPage& page, int mode);

// The level of channel c across the edge: its position in inches, found
// between from and to along x (alongX) or y at the other coordinate `at`;
// -1 when there is no crossing.
double EdgeAt(const ScannedPage& page, bool alongX, double at, double from, double to, int c);
