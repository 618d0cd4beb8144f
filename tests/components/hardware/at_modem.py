"""A modem on one end of a pseudo-terminal pair for the serial port tests:
reads commands that end with a zero byte and answers each, also ending
with a zero byte, as a modem answers AT commands."""

import os
import sys

ANSWERS = {
    b"AT": b"OK",
    b"AT+CSQ": b"+CSQ: 23,0",
    b"AT+CMGF=1": b"OK",
}

device = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
command = b""
while True:
    byte = os.read(device, 1)
    if not byte:
        break
    if byte == b"\0":
        os.write(device, ANSWERS.get(command, b"ERROR") + b"\0")
        command = b""
    else:
        command += byte
