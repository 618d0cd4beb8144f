#!/usr/bin/env python3
"""check_session_parameters.py [--with-chunk] SESSION.ardour PLUGIN NAME...

Fails unless the saved session holds a processor of the plug-in PLUGIN
whose automatable parameters are exactly NAME..., in order: what the
plug-in told Ardour when it was added and what a reloaded session gets
back. With --with-chunk the processor must also hold the state chunk the
plug-in gave Ardour, and the chunk must not be empty."""
import base64
import sys
import xml.etree.ElementTree as ET


def main():
    args = sys.argv[1:]
    with_chunk = args[:1] == ["--with-chunk"]
    if with_chunk:
        args = args[1:]
    path, plugin, names = args[0], args[1], args[2:]
    root = ET.parse(path).getroot()
    for processor in root.iter("Processor"):
        if processor.get("name") != plugin:
            continue
        found = []
        for control in processor.iter("Controllable"):
            if control.get("parameter") is not None:
                found.append((int(control.get("parameter")), control.get("name")))
        found = [name for _, name in sorted(found)]
        if found != names:
            print(f"{plugin}: parameters {found}, not {names}", file=sys.stderr)
            return 1
        print(f"{plugin}: parameters {', '.join(found)}")
        if with_chunk:
            chunks = [base64.b64decode(c.text or "") for c in processor.iter("chunk")]
            if len(chunks) != 1 or not chunks[0]:
                print(f"{plugin}: the session keeps no chunk of its state ({[len(c) for c in chunks]} bytes)",
                      file=sys.stderr)
                return 1
            print(f"{plugin}: a chunk of {len(chunks[0])} bytes")
        return 0
    print(f"{path}: no processor {plugin}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
