#!/usr/bin/env python3
"""Writes seeds for the graphic-clip import fuzz target from the graphic
examples' clips: for each clip its shape path, style text, text description
and mask path (from the clip's values and keys), as the target cuts its input,
separated by b"\\xF0SEP". A clip without one of the four takes it from
another clip, so every seed carries all four as real clips hold them.

    fuzz/import/make-seeds.py EXAMPLES_DIR OUT_DIR
"""
import binascii
import os
import sys
import xml.etree.ElementTree as ET

SEPARATOR = b"\xF0SEP"
EXAMPLES = ("graphics", "graphic-shape", "graphic-text")


def values(param):
    """The binary values of a parameter: its own and its keys', as bytes."""
    found = []
    for node in [param] + param.findall("key"):
        if "text" in node.attrib:
            found.append(node.attrib["text"].encode("utf-16-le"))
        elif node.attrib.get("value", "").strip():
            found.append(binascii.unhexlify("".join(node.attrib["value"].split())))
    return found


def clip_values(clip):
    """The four kinds of one clip, each a list of byte strings."""
    kinds = {"path": [], "style": [], "text": [], "mask": []}
    for component in clip.iter("component"):
        params = [p for p in component.findall("param") if p.get("type") == "binary"]
        match = component.get("match", "")
        if match == "ML.Graphic.Shape" and params:
            kinds["path"] += values(params[0])
            if len(params) > 1:
                kinds["style"] += values(params[1])
        elif match == "ML.Graphic.Text" and params:
            kinds["text"] += values(params[0])
    for mask in clip.iter("mask"):
        for param in mask.findall("param"):
            if param.get("type") == "binary":
                kinds["mask"] += values(param)
    return kinds


def main():
    examples, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    clips = []
    for name in EXAMPLES:
        for clip in ET.parse(os.path.join(examples, name + ".tdproj")).iter("clip"):
            kinds = clip_values(clip)
            if any(kinds.values()):
                clips.append(kinds)
    every = {kind: [v for c in clips for v in c[kind]] for kind in ("path", "style", "text", "mask")}
    if not all(every.values()):
        sys.exit("make-seeds.py: the examples lack a kind of graphic value: " +
                 ", ".join(k for k, v in every.items() if not v))
    for n, kinds in enumerate(clips):
        pieces = [(kinds[k] or every[k])[0] for k in ("path", "style", "text", "mask")]
        with open(os.path.join(out, "example-clip-%d" % n), "wb") as seed:
            seed.write(SEPARATOR.join(pieces))
    # Every value of each kind once, with the others from the first clip that has them.
    for kind in ("path", "style", "text", "mask"):
        for n, value in enumerate(every[kind]):
            pieces = [value if k == kind else every[k][0] for k in ("path", "style", "text", "mask")]
            with open(os.path.join(out, "example-%s-%d" % (kind, n)), "wb") as seed:
                seed.write(SEPARATOR.join(pieces))


if __name__ == "__main__":
    main()
