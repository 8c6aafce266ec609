#pragma once

class InstallSession;
class ProgressSink;

// Opens the page of every prerequisite whose action is opening its site, in configuration
// order. With a sink (basic UI) each page is followed by an information box that the user
// closes before the next one; a cancel stops before the next page. Nothing here fails.
void RunOpenSitesPhase(InstallSession& session, ProgressSink* sink);
