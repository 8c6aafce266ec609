#pragma once

// True unless the run is silent; windows and prompts appear only while it is true.
// Written once by the run before any other thread exists, read freely afterwards.
extern bool InteractiveMode;
