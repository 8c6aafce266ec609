#!/usr/bin/env python3
"""Checks result files against docs/result-file.schema.json.

Usage: check-result-file.py [--report OUT] FILE...  Prints one line per fault and exits with 1
when there is one. With --report (for tests that cannot read a program's output), OUT gets
"valid" or "invalid", then the faults, or for a valid file one line of facts per prerequisite
("prerequisite <name>|<first state>|<action>|<return code or ->|<final state or ->", then
"download <name> bytes <n> resumedAt <n or 0> fetched <n>" after a transfer,
"meaning <name> <meaning>" when its installer ran and "signature <name> passed <signer>" or
"signature <name> failed <reason>" when its file's signature was checked) after the lines
"exitCode <n>" and "decidedBy <how>". With --against-log PATH (the result file's path as the chainer
names it, "C:\\..."), OUT gets instead, after "valid", "agrees" or "disagrees" and the lines in
which the file and its run's part of the log differ, or "no log" when the run logged nothing.
Understands the part of JSON Schema that the schema uses (type, const, enum, required,
properties, additionalProperties, items, minimum, pattern, $ref to #/$defs), with the standard
library only.
"""
import json
import os
import re
import sys

SCHEMA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs", "result-file.schema.json")
TYPES = {
    "object": lambda v: isinstance(v, dict),
    "array": lambda v: isinstance(v, list),
    "string": lambda v: isinstance(v, str),
    "integer": lambda v: isinstance(v, int) and not isinstance(v, bool),
    "boolean": lambda v: isinstance(v, bool),
}


def check(value, schema, root, where, faults):
    if "$ref" in schema:
        schema = root["$defs"][schema["$ref"].rsplit("/", 1)[1]]
    if "const" in schema and value != schema["const"]:
        faults.append(f"{where}: {value!r} is not {schema['const']!r}")
    if "enum" in schema and value not in schema["enum"]:
        faults.append(f"{where}: {value!r} is not one of {schema['enum']}")
    if "type" in schema:
        kinds = schema["type"] if isinstance(schema["type"], list) else [schema["type"]]
        if not any(TYPES[k](value) for k in kinds):
            faults.append(f"{where}: {value!r} is not of type {schema['type']}")
            return
    if "minimum" in schema and isinstance(value, int) and value < schema["minimum"]:
        faults.append(f"{where}: {value} is below {schema['minimum']}")
    if "pattern" in schema and isinstance(value, str) and not re.search(schema["pattern"], value):
        faults.append(f"{where}: {value!r} does not match {schema['pattern']}")
    if isinstance(value, dict):
        properties = schema.get("properties", {})
        for name in schema.get("required", []):
            if name not in value:
                faults.append(f"{where}: {name} is missing")
        for name, member in value.items():
            if name in properties:
                check(member, properties[name], root, f"{where}.{name}", faults)
            elif schema.get("additionalProperties", True) is False:
                faults.append(f"{where}: {name} is not expected")
    if isinstance(value, list) and "items" in schema:
        for i, item in enumerate(value):
            check(item, schema["items"], root, f"{where}[{i}]", faults)


def facts(document):
    lines = [f"exitCode {document['exitCode']}", f"decidedBy {document['decidedBy']}"]
    for prereq in document["prerequisites"]:
        install = prereq.get("install")
        lines.append("prerequisite " + "|".join([
            prereq["name"], prereq["evaluation"]["state"], prereq["action"],
            str(install["returnCode"]) if install else "-", prereq.get("finalState", "-")]))
        download = prereq.get("download")
        if download and download["transferred"]:
            lines.append(f"download {prereq['name']} bytes {download['bytes']} resumedAt {download.get('resumedAt', 0)} "
                         f"fetched {download['fetched']}")
        if install:
            lines.append(f"meaning {prereq['name']} {install['meaning']}")
        signature = prereq.get("download", {}).get("checks", {}).get("signature")
        if signature:
            detail = signature.get("signer", "") if signature["passed"] else signature.get("reason", "")
            lines.append(f"signature {prereq['name']} {'passed' if signature['passed'] else 'failed'} {detail}")
    return lines


# What the log's "Search result:" line says for each state.
STATE_TEXT = {
    "found": "An acceptable version was found.",
    "from-package": "No acceptable version found. It must be installed from package.",
    "download": "No acceptable version found. It must be downloaded.",
    "open-site": "No acceptable version found. It must be downloaded manually from a site.",
    "unsupported": "No acceptable version found. Operating System not supported.",
    "already-downloaded": "No acceptable version found. It is already downloaded and it will be installed.",
    "not-found": "No acceptable version found.",
    "not-selected": "Not selected for install.",
}
MUST_BE_INSTALLED = ("from-package", "download", "open-site")
# The lines that report what a result file records; every other line of the log is left aside.
TRACKED = ("Searching for:", "Search result:", "Wrong OS or Os language for:", "Prerequisite selected for install:",
           "No prerequisite must be installed.", "Starting installing prerequisites in ", "Starting download of:",
           "Download completed succesfully.", "Download failed. Error:", "Download was canceled.",
           "Downloaded file was ", "Present file ", "Signature verified:", "Signature check failed:",
           "Launching file:", "Return code of launched file:", "Return code means: ", "Rebooting machine...",
           "After running prerequisites we have:", "  Reboot was refused=", "  Reboot in Progress=",
           "Waiting for another installation was canceled.", "Result file:")
STAMP = re.compile(r"^\d{4}-\d\d-\d\d \d\d-\d\d-\d\d-")
BANNER = "<< Vandrel (x86) Log >>"


def unix_path(windows_path, result_unix_path):
    """A drive path of the Wine prefix that holds the result file, as a path of this machine."""
    match = re.match(r"^(?:\\\\\?\\)?([A-Za-z]):\\(.*)$", windows_path)
    if not match:
        return None
    prefix = os.path.dirname(os.path.abspath(result_unix_path))
    while prefix != "/" and not os.path.isdir(os.path.join(prefix, "dosdevices")):
        prefix = os.path.dirname(prefix)
    drive = os.path.join(prefix, "dosdevices", match.group(1).lower() + ":")
    return os.path.join(drive, *[part for part in match.group(2).split("\\") if part])


def run_lines(log_text, result_path):
    """The tracked lines of the run that wrote the result file: from its banner to its "Result file:" line."""
    lines = [STAMP.sub("", line) for line in log_text.split("\r\n")]
    end = max((i for i, line in enumerate(lines) if line == "Result file:" + result_path), default=None)
    if end is None:
        return None
    start = max((i for i in range(end) if lines[i] == BANNER), default=0)
    return [line for line in lines[start:end + 1] if line.startswith(TRACKED)]


class Expected:
    """The tracked lines a result file implies, in order; optional ones may be missing from the log.
    After a fault the file holds only what was recorded by then: the lines that stand for no
    recorded fact (the selection, the phases' own lines) become optional."""

    def __init__(self, after_fault):
        self.items = []
        self.after_fault = after_fault

    def add(self, line, optional=False, prefix=False, recorded=True):
        self.items.append((line, optional or (self.after_fault and not recorded), prefix))

    def selected(self, names):
        self.items.append((sorted(names), self.after_fault, "set"))


def matches(item, line):
    text, _, kind = item
    return line.startswith(text) if kind is True else line == text


def evaluation_lines(expected, prereq, state, searched):
    name = prereq["name"]
    if state == "unsupported":
        expected.add("Wrong OS or Os language for:" + name, optional=True)
    elif state != "not-evaluated":
        expected.add("Searching for:" + name)
        # The final check of a prerequisite without searches to run ("i") logs no result.
        expected.add("Search result:" + STATE_TEXT.get(state, "Undefined"), optional=not searched)


def signature_lines(checks):
    signature = checks.get("signature")
    if not signature:
        return []
    lines = ["Signature verified:" + signature["signer"]] if "signer" in signature else []
    if not signature["passed"]:
        lines.append("Signature check failed:" + signature.get("reason", ""))
    return lines


def present_file_lines(expected, prereq):
    """The check of a file already there, which comes before every transfer of the phase."""
    download = prereq.get("download")
    if download and "presentFile" in download:
        for line in signature_lines(download["presentFile"]["checks"]):
            expected.add(line)
        expected.add("Present file failed the download checks:" + download["localFile"])
    elif download and not download["transferred"]:
        for line in signature_lines(download["checks"]):
            expected.add(line)
        verdict = "passed" if download["accepted"] else "failed"
        expected.add(f"Present file {verdict} the download checks:" + download["localFile"])


def transfer_lines(expected, prereq):
    download = prereq.get("download")
    if not download or not download["transferred"]:
        return
    expected.add("Starting download of:" + prereq["name"])
    if download["result"] != 0:
        expected.add("Download failed. Error:", prefix=True)
        return
    expected.add("Download completed succesfully.")
    for line in signature_lines(download["checks"]):
        expected.add(line)
    expected.add("Downloaded file was accepted." if download["accepted"]
                 else "Downloaded file was rejected.(Invalid size or MD5).")


def install_lines(expected, prereq):
    install = prereq.get("install")
    if not install:
        return
    expected.add("Launching file:" + install["file"])
    expected.add("Return code of launched file:" + str(install["returnCode"]))
    default = "success" if install["returnCode"] == 0 else "failure"
    if install["meaning"] != default:
        expected.add("Return code means: " + install["meaning"])
    # "R": a restart only when the search now finds it, which looks again.
    expected.add("Searching for:" + prereq["name"], optional=True)
    expected.add("Search result:", optional=True, prefix=True)
    expected.add("Rebooting machine...", optional=True)


def expected_lines(document, result_path):
    decided = document["decidedBy"]
    expected = Expected(decided == "fault")
    prerequisites = document["prerequisites"]
    for prereq in prerequisites:
        evaluation = prereq["evaluation"]
        evaluation_lines(expected, prereq, evaluation["state"], bool(evaluation["searches"]))
    chosen = [p["name"] for p in prerequisites if p["action"] not in ("not-selected", "not-evaluated")]
    if decided == "nothing-to-install":
        expected.add("No prerequisite must be installed.")
    elif prerequisites and decided not in ("no-prerequisites", "installer-wait-closed", "installer-wait-failed"):
        expected.selected(chosen)
        if document["mode"] != "evaluate-only":
            expected.add(f"Starting installing prerequisites in {document['mode'].replace('-', ' ')} mode.".replace(
                "basic ui", "basic UI"), recorded=False)
        for prereq in prerequisites:
            present_file_lines(expected, prereq)
        for prereq in prerequisites:
            transfer_lines(expected, prereq)
        expected.add("Download was canceled.", optional=True)
        for prereq in prerequisites:
            install_lines(expected, prereq)
        for prereq in prerequisites:
            if "finalState" in prereq:
                evaluation_lines(expected, prereq, prereq["finalState"], bool(prereq["evaluation"]["searches"]))
                # The line stands for a change either way: here, that it is no longer to be installed.
                if prereq["finalState"] not in MUST_BE_INSTALLED:
                    expected.selected([prereq["name"]])
        reboot = document["reboot"]
        expected.add("After running prerequisites we have:  Reboot was required=" + str(reboot["required"]).lower(),
                     recorded=False)
        if reboot["required"]:
            expected.add("  Reboot was refused=" + str(reboot["refused"]).lower(), recorded=False)
            if not reboot["refused"]:
                expected.add("  Reboot in Progress=" + str(reboot["inProgress"]).lower(), recorded=False)
    if decided == "installer-wait-closed":
        expected.add("Waiting for another installation was canceled.")
    expected.add("Result file:" + result_path)
    return expected.items


def disagreements(document, result_path, result_unix_path):
    """How the log of the run disagrees with its result file: [] when they agree, None without a log."""
    if not document["log"]:
        return None
    log_path = unix_path(document["log"], result_unix_path)
    if not log_path or not os.path.isfile(log_path):
        return [f"the log {document['log']!r} is not there"]
    with open(log_path, "rb") as f:
        # As the chainer writes the result file: a lone surrogate becomes U+FFFD.
        text = f.read().decode("utf-16", errors="replace")
    lines = run_lines(text.lstrip("\ufeff"), result_path)
    if lines is None:
        return [f"no line \"Result file:{result_path}\" in {document['log']}"]
    items = expected_lines(document, result_path)
    # After a fault the file holds what was known: the log may say more than it does.
    lenient = document["decidedBy"] == "fault"
    return align(items, lines, lenient)


def selection_run(lines, j):
    """The names of the "Prerequisite selected for install:" lines from j on, and where they end."""
    names = []
    while j < len(lines) and lines[j].startswith("Prerequisite selected for install:"):
        names.append(lines[j][len("Prerequisite selected for install:"):])
        j += 1
    return names, j


def align(items, lines, lenient):
    """[] when the lines are exactly the expected ones (optional ones may be left out; with lenient,
    other lines may lie between them), else where they part."""
    sys.setrecursionlimit(max(1000, 4 * (len(items) + len(lines)) + 100))
    memo = {}
    furthest = [0, 0]

    def match(i, j):
        key = (i, j)
        if key in memo:
            return memo[key]
        if j > furthest[1] or (j == furthest[1] and i > furthest[0]):
            furthest[:] = [i, j]
        if i == len(items):
            result = j == len(lines) or lenient
        else:
            text, optional, kind = items[i]
            result = False
            if kind == "set":
                names, after = selection_run(lines, j)
                result = sorted(set(names)) == sorted(set(text)) and match(i + 1, after)
            elif j < len(lines) and matches(items[i], lines[j]):
                result = match(i + 1, j + 1)
            if not result and optional:
                result = match(i + 1, j)
            if not result and lenient and j < len(lines):
                result = match(i, j + 1)
        memo[key] = result
        return result

    if match(0, 0):
        return []
    i, j = furthest
    said = lines[j] if j < len(lines) else "nothing more"
    if i < len(items):
        text, _, kind = items[i]
        wanted = f"selected {sorted(set(text))}" if kind == "set" else text
        return [f"the file says {wanted!r}, the log {said!r} (the run's line {j + 1} of those it reports)"]
    return [f"the log says {said!r}, the file nothing (the run's line {j + 1} of those it reports)"]


def main(arguments):
    report = None
    against_log = None
    while len(arguments) >= 2 and arguments[0] in ("--report", "--against-log"):
        if arguments[0] == "--report":
            report = arguments[1]
        else:
            against_log = arguments[1]
        arguments = arguments[2:]
    with open(SCHEMA, encoding="utf-8") as f:
        schema = json.load(f)
    faults = []
    documents = []
    for path in arguments:
        try:
            with open(path, "rb") as f:
                document = json.loads(f.read().decode("utf-8"))
        except (OSError, ValueError) as error:
            faults.append(f"{path}: not a JSON document in UTF-8: {error}")
            continue
        check(document, schema, schema, path, faults)
        documents.append((document, path))
    for fault in faults:
        print(fault)
    log_faults = []
    if against_log and not faults:
        for document, path in documents:
            found = disagreements(document, against_log, path)
            log_faults = ["no log"] if found is None else ["agrees"] if not found else ["disagrees"] + found
            for fault in found or []:
                print(f"{path}: {fault}")
    if report:
        if faults:
            lines = ["invalid"] + faults
        elif against_log:
            lines = ["valid"] + log_faults
        else:
            lines = ["valid"] + [l for d, _ in documents for l in facts(d)]
        # Whole or not at all: the reader polls for the file.
        with open(report + ".part", "w", encoding="utf-8", newline="\n") as f:
            f.write("\n".join(lines) + "\n")
        os.replace(report + ".part", report)
    return 1 if faults or log_faults[:1] == ["disagrees"] else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
