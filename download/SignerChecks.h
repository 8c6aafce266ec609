#pragma once
#include "config/Prerequisite.h"
#include "sys/FileHold.h"

// What the checks found, for the run's record: the reason of a failure as logged, and the
// verified signer's subject.
struct SignerCheckOutcome {
    WString reason;
    WString signer;
};

// The checks of a prerequisite's Signer and MinFileVersion on its held file at path; true when
// it names neither. A failure is logged with its reason, a verified signature with its signer.
bool PassesSignerChecks(const Prerequisite& prereq, const FileHold& hold, const WString& path,
                        SignerCheckOutcome* outcome = nullptr);
