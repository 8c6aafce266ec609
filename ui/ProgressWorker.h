#pragma once

class InstallSession;
class ProgressSink;

// The session's phases in basic UI mode, on the dialog's worker thread: downloads, then the
// sites unless the downloads failed or the user cancelled, then the installation unless the
// user cancelled. Only an installation that completed reports OnDone with kind 0.
void RunPhasesWithSink(InstallSession& session, ProgressSink& sink);
