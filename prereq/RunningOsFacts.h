#pragma once
#include "prereq/OsNames.h"

// The facts of the Windows system this process runs on, read once per process.
const OsFacts& RunningOsFacts();
