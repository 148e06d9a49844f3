"""compare_xml.py A B: the two XML reports have the same elements, in the same order and nesting,
with the same attribute names; texts and attribute values (names, times, paths) aside."""
import sys
import xml.etree.ElementTree as ET


def shape(e, depth=0):
    lines = ["  " * depth + e.tag + " " + " ".join(sorted(e.attrib))]
    for child in e:
        lines += shape(child, depth + 1)
    return lines


a, b = (shape(ET.parse(path).getroot()) for path in sys.argv[1:3])
if a != b:
    for x, y in zip(a + [""] * len(b), b + [""] * len(a)):
        print(("   " if x == y else "!= ") + f"{x:<60} {y}")
    sys.exit("compare_xml: the reports differ in structure")
print("compare_xml: the same structure,", len(a), "elements")
