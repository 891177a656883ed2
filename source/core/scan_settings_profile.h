// Loading and saving the scan settings in the profile. The settings live in
// the section named by "Scan Settings"/"Current Setting" (read with name as
// its default, or "Untitle" when name is null) followed by "_SET".
#pragma once

// Fills every field of theApp.m_ScanSettings but `reserved` from that
// section; a value outside its range gets the field's default. Returns 1.
int LoadScanSettings(const char* name);

// Writes every field but `reserved` to that section, as it is. Returns 1,
// or 0 when the profile could not be written.
int SaveScanSettings(const char* name);
