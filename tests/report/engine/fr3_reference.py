#!/usr/bin/python3
# Reads a report's XML form with the standard library's parser (which refuses
# a document that is not well-formed UTF-8) and checks it against what the
# test wrote: the element names in document order and chosen attribute values.
#
# Expectation lines:
#   E <tag>                       the next element in document order
#   A <index> <name> <hex>        element <index> (from 0) carries <name> with
#                                 the value whose UTF-8 bytes are <hex>
#   N <index> <name>              element <index> carries no attribute <name>
# Prints every difference; exit code 1 when there is any.
import sys
import xml.etree.ElementTree as ET


def main():
    document, expectations = sys.argv[1], sys.argv[2]
    with open(document, "rb") as f:
        raw = f.read()
    raw.decode("utf-8")  # strict: raises on a byte sequence that is not UTF-8
    root = ET.fromstring(raw)
    elements = list(root.iter())
    tags, attrs, absent = [], [], []
    with open(expectations, encoding="ascii") as f:
        for line in f:
            parts = line.rstrip("\n").split(" ")
            if parts[0] == "E":
                tags.append(parts[1])
            elif parts[0] == "A":
                value = bytes.fromhex(parts[3]).decode("utf-8") if len(parts) > 3 else ""
                attrs.append((int(parts[1]), parts[2], value))
            elif parts[0] == "N":
                absent.append((int(parts[1]), parts[2]))
    faults = []
    got = [e.tag for e in elements]
    if got != tags:
        faults.append("elements %r, expected %r" % (got, tags))
    for index, name, value in attrs:
        if index >= len(elements):
            faults.append("no element %d" % index)
            continue
        have = elements[index].get(name)
        if have != value:
            faults.append("element %d (%s) %s = %r, expected %r" % (index, elements[index].tag, name, have, value))
    for index, name in absent:
        if index >= len(elements):
            faults.append("no element %d" % index)
        elif elements[index].get(name) is not None:
            faults.append("element %d (%s) %s = %r, expected none" % (index, elements[index].tag, name,
                                                                        elements[index].get(name)))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
