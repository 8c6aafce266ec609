/*
 * Runs the checker on plain strings: it sorts out the arguments, reads the file, has
 * CheckConfiguration build a report and appends that to out as text or JSON. Its own messages
 * about wrong arguments or an unreadable file go to err, and the exit code follows from the
 * report.
 */
#include "checker/CheckerCommand.h"

#include "checker/CheckConfiguration.h"
#include "checker/JsonReport.h"
#include "checker/SignaturePins.h"
#include "checker/TextReport.h"

namespace {

constexpr int kCannotCheck = 2;

constexpr const char kUsage[] =
    "usage: chainer-check [--json] <setup.ini>\n"
    "       chainer-check --pins <signed file>\n"
    "Shows what the chainer reads in a configuration file and warns about what it will not do as written.\n"
    "With --pins, prints the Signer pins of every certificate in a signed file's signature.\n"
    "Exit code: 0 no warning, 1 warnings, 2 the file cannot be read.\n";

}  // namespace

int RunCheckerCommand(const std::vector<std::string>& arguments, std::string& out, std::string& err) {
    // Any other use of --pins falls into the loop below, which takes it for an unknown option.
    if (arguments.size() == 2 && arguments[0] == "--pins") return PrintSignaturePins(arguments[1], out, err);
    bool json = false;
    std::string path;
    for (const std::string& argument : arguments) {
        if (argument == "--json") {
            json = true;
        } else if (argument == "--help" || argument == "-h") {
            out += kUsage;
            return 0;
        } else if (path.empty() && !(argument.size() > 1 && argument[0] == '-')) {
            // A lone "-" passes as a path, while a second path ends in the usage text.
            path = argument;
        } else {
            err += kUsage;
            return kCannotCheck;
        }
    }
    if (path.empty()) {
        err += kUsage;
        return kCannotCheck;
    }
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        err += "chainer-check: cannot read " + path + "\n";
        return kCannotCheck;
    }
    const CheckReport report = CheckConfiguration(bytes);
    out += json ? FormatJsonReport(path, report) : FormatTextReport(path, report);
    return ExitCodeFor(report);
}
