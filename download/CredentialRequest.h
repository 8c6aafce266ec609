#pragma once
#include "platform/core/WString.h"

class ProgressSink;

// A server, proxy, FTP login or share wants credentials that the URL's own do not satisfy.
// The chainer asks nobody and keeps nothing: the sink is told (the URL with its password
// hidden, 0xE0000012) and the answer is always false.
bool RequestCredentials(ProgressSink* sink, const WString& url);
