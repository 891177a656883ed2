// Each library's static runtime, released when the library is unloaded.
#pragma once

// Called once, by the last static destructor of the library that runs code.
void ReleaseModuleRuntime();
