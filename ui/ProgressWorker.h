#pragma once
#include <cstdint>

class InstallSession;
class ProgressSink;

// The session's phases in basic UI mode, on the dialog's worker thread: downloads, then the
// sites unless the downloads failed or the user cancelled, then the installation unless the
// user cancelled. Only an installation that completed reports OnDone with kind 0.
void RunPhasesWithSink(InstallSession& session, ProgressSink& sink);

// The steps that the phases will report at most, for one scale across them: a prerequisite to
// be downloaded counts its download and its installation (a file already there is checked and
// may be fetched again), one from the package its installation, a site its opening.
std::int64_t PlannedSteps(InstallSession& session);
