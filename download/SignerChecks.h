#pragma once
#include "config/Prerequisite.h"
#include "sys/FileHold.h"

// The checks of a prerequisite's Signer and MinFileVersion on its held file at path; true when
// it names neither. A failure is logged with its reason, a verified signature with its signer.
bool PassesSignerChecks(const Prerequisite& prereq, const FileHold& hold, const WString& path);
