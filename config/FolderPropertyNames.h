#pragma once
#include "platform/core/WString.h"

// The bracketed names that ResolveFolderProperty knows, as text only. Names are compared
// case-sensitively; this tells an author which one a name in another letter case meant.
// nullptr when name is no known name in any case.
const wchar_t* FolderPropertyNameIgnoringCase(const WString& name);
