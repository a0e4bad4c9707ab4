#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

"""Reads one mail from standard input with Python's own mail parser under its strict policy and
prints what a reader sees as JSON: subject, body, date and message id. Any defect the parser
finds, in the message or in one of its headers, is a line on standard error and exit code 1."""
import argparse
import email
import email.policy
import json
import sys

argparse.ArgumentParser(description=__doc__).parse_args()
data = sys.stdin.buffer.read()
message = email.message_from_bytes(data, policy=email.policy.strict)
defects = list(message.defects)
for name in message.keys():
    defects += message[name].defects
if defects:
    print("defects: %r" % defects, file=sys.stderr)
    sys.exit(1)
json.dump({"subject": str(message["subject"]),
           "body": message.get_content(),
           "date": message["date"].datetime.isoformat(),
           "messageId": str(message["message-id"])}, sys.stdout)
