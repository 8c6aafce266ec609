#pragma once
#include <cstdint>

#include "download/InternetAsync.h"
#include "download/WinInetLibrary.h"

class ProgressSink;

// What opening one network source works with: the transfer's asynchronous side and sink, and
// the two handles it leaves open for reading on success (the connection, and the HTTP request
// or the remote FTP file).
struct SourceExchange {
    InternetAsync& async;
    ProgressSink* sink;
    InternetHandle& connection;
    InternetHandle& handle;

    // Closes both handles, with the closing wait, and answers code.
    std::uint32_t EndWith(std::uint32_t code) {
        async.Close(handle);
        async.Close(connection);
        return code;
    }
};
