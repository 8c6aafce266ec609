#!/usr/bin/env python3
"""Checks result files against docs/result-file.schema.json.

Usage: check-result-file.py [--report OUT] FILE...  Prints one line per fault and exits with 1
when there is one. With --report (for tests that cannot read a program's output), OUT gets
"valid" or "invalid", then the faults, or for a valid file one line of facts per prerequisite
("prerequisite <name>|<first state>|<action>|<return code or ->|<final state or ->", then
"download <name> bytes <n> resumedAt <n or 0> fetched <n>" after a transfer,
"meaning <name> <meaning>" when its installer ran and "signature <name> passed <signer>" or
"signature <name> failed <reason>" when its file's signature was checked) after the lines
"exitCode <n>" and "decidedBy <how>". Understands the part of JSON Schema that the schema uses (type, const, enum, required,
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


def main(arguments):
    report = None
    if len(arguments) >= 2 and arguments[0] == "--report":
        report, arguments = arguments[1], arguments[2:]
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
        documents.append(document)
    for fault in faults:
        print(fault)
    if report:
        lines = ["invalid"] + faults if faults else ["valid"] + [l for d in documents for l in facts(d)]
        # Whole or not at all: the reader polls for the file.
        with open(report + ".part", "w", encoding="utf-8", newline="\n") as f:
            f.write("\n".join(lines) + "\n")
        os.replace(report + ".part", report)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
