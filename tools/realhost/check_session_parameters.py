#!/usr/bin/env python3
"""check_session_parameters.py SESSION.ardour PLUGIN NAME...

Fails unless the saved session holds a processor of the plug-in PLUGIN
whose automatable parameters are exactly NAME..., in order: what the
plug-in told Ardour when it was added and what a reloaded session gets
back."""
import sys
import xml.etree.ElementTree as ET


def main():
    path, plugin, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    root = ET.parse(path).getroot()
    for processor in root.iter("Processor"):
        if processor.get("name") != plugin:
            continue
        found = []
        for control in processor.iter("Controllable"):
            if control.get("parameter") is not None:
                found.append((int(control.get("parameter")), control.get("name")))
        found = [name for _, name in sorted(found)]
        if found == names:
            print(f"{plugin}: parameters {', '.join(found)}")
            return 0
        print(f"{plugin}: parameters {found}, not {names}", file=sys.stderr)
        return 1
    print(f"{path}: no processor {plugin}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
