#pragma once
#include <windows.h>

// Runs work on a new thread that joins the multithreaded apartment, and waits for that thread
// without a time-out. The caller's own apartment (often single-threaded) is never used.
// Returns the work's HRESULT, or the failure to start the thread or to join the apartment.
// Everything the work throws stays on its thread and comes back as a failing HRESULT.
using MtaWork = HRESULT (*)(void* context);
HRESULT RunOnMtaThread(MtaWork work, void* context);
