// Loading and saving the scan settings in the profile.
#pragma once

// Fills theApp.m_ScanSettings from the current settings section; returns 1.
int LoadScanSettings(const char* name);
