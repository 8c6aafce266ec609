#include "download/Md5.h"

#include "download/ContentDigest.h"

WString ComputeFileMd5(const WString& path) { return ComputeFileDigest(path, DigestKind::Md5); }
