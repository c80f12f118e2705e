#!/usr/bin/env python3
"""Checks a findings file of twingen or frame.

  check_findings.py json FILE          every line is a JSON object; the last
                                       is the verdict, whose counts equal the
                                       findings listed before it (a run
                                       stopped by a signal has no counts)
  check_findings.py sarif FILE SCHEMA  the log validates against the SARIF
                                       2.1.0 schema, and every result's
                                       ruleIndex names the rule of its ruleId

Prints what is wrong and exits with 1; exits with 0 when all is well.
"""
import collections
import json
import sys


def check_json(path):
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    if lines[-1] != b"":
        return "the file does not end with a line feed"
    objects = [json.loads(line.decode("utf-8")) for line in lines[:-1]]
    if not objects or objects[-1].get("type") != "verdict":
        return "the last line is not the verdict"
    findings = objects[:-1]
    if any(o.get("type") != "finding" for o in findings):
        return "a line before the verdict is not a finding"
    verdict = objects[-1]
    if verdict.get("stopped_by") == "signal":
        return None if verdict.get("finished") is False else "a stopped run's verdict says it finished"
    levels = collections.Counter(o["level"] for o in findings)
    kinds = collections.Counter(o["kind"] for o in findings)
    want = {"findings": len(findings), "errors": levels["error"], "warnings": levels["warning"],
            "notes": levels["note"]}
    for name, count in want.items():
        if verdict.get(name) != count:
            return "verdict %s is %r, but %d are listed" % (name, verdict.get(name), count)
    if verdict.get("kinds") != dict(kinds):
        return "verdict kinds %r, listed %r" % (verdict.get("kinds"), dict(kinds))
    for o in findings:
        for field in ("kind", "level", "message"):
            if not isinstance(o.get(field), str):
                return "a finding lacks %s: %r" % (field, o)
    return None


def check_sarif(path, schema_path):
    import jsonschema
    with open(path, encoding="utf-8") as f:
        log = json.load(f)
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    try:
        jsonschema.validate(log, schema)
    except jsonschema.ValidationError as e:
        return "not valid SARIF 2.1.0: %s" % e.message
    for run in log["runs"]:
        rules = run["tool"]["driver"].get("rules", [])
        for result in run["results"]:
            if rules[result["ruleIndex"]]["id"] != result["ruleId"]:
                return "ruleIndex %d is not rule %s" % (result["ruleIndex"], result["ruleId"])
    return None


def main():
    problem = check_json(sys.argv[2]) if sys.argv[1] == "json" else check_sarif(sys.argv[2], sys.argv[3])
    if problem:
        print(problem)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
