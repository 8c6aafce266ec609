#pragma once

// Restarts Windows, asking first unless silent (No is the default answer, and a prompt closed
// without an answer is a No). False when the user declined (refused is then set), the prompt
// could not be shown, the shutdown privilege is missing or Windows refused the request.
// A silent restart forces other programs closed; one the user agreed to lets them save first.
bool RebootMachine(bool silent, bool& refused);
