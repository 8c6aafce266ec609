#pragma once

// Restarts Windows, asking first unless silent. False when the user declined (refused is
// then set), the shutdown privilege is missing or Windows refused the request.
bool RebootMachine(bool silent, bool& refused);
