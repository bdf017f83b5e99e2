#!/usr/bin/python3
"""Fails while a test of the build folder (the working directory) has none of
the given labels, or more than one.

    check_test_labels.py CTEST LABEL...
"""
import json
import subprocess
import sys

ctest, labels = sys.argv[1], set(sys.argv[2:])
listing = json.loads(subprocess.run([ctest, "--show-only=json-v1"], check=True, capture_output=True).stdout)
wrong = []
for test in listing["tests"]:
    own = []
    for prop in test.get("properties", []):
        if prop["name"] == "LABELS":
            own = [label for label in prop["value"] if label in labels]
    if len(own) != 1:
        wrong.append("%s: %s" % (test["name"], ", ".join(own) or "no label"))
for line in wrong:
    print(line)
print("%d tests, %d without exactly one of: %s" % (len(listing["tests"]), len(wrong), " ".join(sorted(labels))))
sys.exit(1 if wrong else 0)
