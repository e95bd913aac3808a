#!/usr/bin/env python3
"""Writes unicode-expectations.txt: what each character table of the text
engine's Unicode utilities answers, for every code point of its domain.

The answers are derived from the Unicode 3.2 character database that Python's
unicodedata module carries (unicodedata.ucd_3_2_0: general categories, names,
decompositions) and from Python's case data for the characters that Unicode 3.2
has. Where the engine's tables are its own on purpose (a class picked by hand,
a case pair it leaves out or maps its own way, its block ladder), the choice is
written below, characters by their Unicode names where it helps, so that the
expectation never comes from the C++ tables themselves.

    python3 generate_unicode_expectations.py > unicode-expectations.txt
    python3 generate_unicode_expectations.py --check unicode-expectations.txt

File format: a section starts with "[name domain kind]", domain "units"
(U+0000 to U+FFFF) or "code-points" (U+0000 to U+10FFFF). Kind "set": lines
"FIRST LAST", the members (all others are not). Kind "map": lines "FROM TO",
the units that change (all others stay). Kind "text": lines "UNIT U1 U2 ...",
the units that expand (all others give nothing). Kind "index": lines
"FIRST LAST INDEX" covering the whole domain. Numbers are hexadecimal.
"""
import sys
import unicodedata

ucd = unicodedata.ucd_3_2_0
assert ucd.unidata_version == "3.2.0"

UNITS = range(0x10000)
CODE_POINTS = range(0x110000)


def cp(x):
    """A code point from a Unicode 3.2 name, a one-character string or a number."""
    if isinstance(x, int):
        return x
    if len(x) == 1:
        return ord(x)
    return ord(ucd.lookup(x))


def members(*entries):
    """Code points of names and (first, last) pairs of names, both included."""
    out = set()
    for e in entries:
        if isinstance(e, tuple):
            out.update(range(cp(e[0]), cp(e[-1]) + 1))
        else:
            out.add(cp(e))
    return out


def category(c):
    return ucd.category(chr(c))


def assigned(c):
    return category(c) != "Cn"


# ---- combining marks ----
COMBINING = {c for c in CODE_POINTS if category(c) in ("Mn", "Mc", "Me")}
NON_SPACING = {c for c in CODE_POINTS if category(c) in ("Mn", "Me")}

# ---- character classes ----
# Units that are not word characters: the ASCII and Latin-1 signs and digits
# (from U+007B on, the ordinal indicators and the micro sign with them), and a
# hand-picked set of punctuation, brackets and spaces; the figure space is a
# word character.
NOT_WORD = members(
    ("\x00", "COMMERCIAL AT"), ("LEFT SQUARE BRACKET", "GRAVE ACCENT"),
    ("LEFT CURLY BRACKET", "INVERTED QUESTION MARK"), "MULTIPLICATION SIGN", "DIVISION SIGN",
    ("MODIFIER LETTER GRAVE ACCENT", "MODIFIER LETTER LOW VERTICAL LINE"), "ARMENIAN HYPHEN",
    "HEBREW PUNCTUATION MAQAF", "ARABIC COMMA", "ARABIC SEMICOLON", "ARABIC QUESTION MARK",
    "TIBETAN MARK INTERSYLLABIC TSHEG", ("TIBETAN MARK GUG RTAGS GYON", "TIBETAN MARK ANG KHANG GYAS"),
    "ETHIOPIC WORDSPACE", "OGHAM SPACE MARK", ("OGHAM FEATHER MARK", "OGHAM REVERSED FEATHER MARK"),
    "KHMER SIGN BARIYOOSAN", "MONGOLIAN TODO SOFT HYPHEN", ("EN QUAD", "SIX-PER-EM SPACE"),
    ("PUNCTUATION SPACE", "ZERO WIDTH SPACE"), "HYPHEN", ("FIGURE DASH", "EM DASH"),
    ("LEFT SINGLE QUOTATION MARK", "SINGLE LOW-9 QUOTATION MARK"),
    ("LEFT DOUBLE QUOTATION MARK", "DOUBLE LOW-9 QUOTATION MARK"),
    ("HORIZONTAL ELLIPSIS", "PARAGRAPH SEPARATOR"),
    ("LEFT SQUARE BRACKET WITH QUILL", "RIGHT SQUARE BRACKET WITH QUILL"), "MEDIUM MATHEMATICAL SPACE",
    ("SUPERSCRIPT LEFT PARENTHESIS", "SUPERSCRIPT RIGHT PARENTHESIS"),
    ("SUBSCRIPT LEFT PARENTHESIS", "SUBSCRIPT RIGHT PARENTHESIS"),
    ("LEFT-POINTING ANGLE BRACKET", "RIGHT-POINTING ANGLE BRACKET"),
    ("TOP SQUARE BRACKET", "BOTTOM SQUARE BRACKET"),
    ("HEAVY EXCLAMATION MARK ORNAMENT", "HEAVY HEART EXCLAMATION MARK ORNAMENT"),
    ("MEDIUM LEFT PARENTHESIS ORNAMENT", "MEDIUM RIGHT CURLY BRACKET ORNAMENT"), "IDEOGRAPHIC SPACE",
    ("ORNATE LEFT PARENTHESIS", "ORNATE RIGHT PARENTHESIS"), "SMALL COMMA", "SMALL FULL STOP",
    ("SMALL QUESTION MARK", "SMALL EXCLAMATION MARK"),
    ("SMALL LEFT PARENTHESIS", "SMALL RIGHT TORTOISE SHELL BRACKET"))

# The opening punctuation of the Basic Multilingual Plane but the low double
# quotation mark.
OPEN_BRACKETS = {c for c in UNITS if category(c) == "Ps"} - members("DOUBLE LOW-9 QUOTATION MARK")
SPACES = members("SPACE", "NO-BREAK SPACE", "EN SPACE", "EM SPACE", "THIN SPACE", "HAIR SPACE",
                 "IDEOGRAPHIC SPACE")
# The space separators from the en quad to the zero width space.
UNICODE_SPACES = {c for c in range(cp("EN QUAD"), cp("ZERO WIDTH SPACE") + 1)}
assert all(category(c) == "Zs" for c in UNICODE_SPACES)
CONTROLS = {c for c in UNITS if category(c) in ("Cc", "Zl", "Zp")}
PARAGRAPH_BREAKS = members("\r", "PARAGRAPH SEPARATOR")
OPEN_QUOTES = members("QUOTATION MARK", "APOSTROPHE", "GRAVE ACCENT", "LEFT SINGLE QUOTATION MARK",
                      "LEFT DOUBLE QUOTATION MARK")
CLOSE_QUOTES = members("QUOTATION MARK", "APOSTROPHE", "GRAVE ACCENT", "RIGHT SINGLE QUOTATION MARK",
                       "RIGHT DOUBLE QUOTATION MARK")
HYPHENS = members("HYPHEN-MINUS", "SOFT HYPHEN", "EN DASH", "EM DASH")
# A range of the private use area that the engine keeps for itself.
F860_RANGE = set(range(0xF860, 0xF880))
assert all(category(c) == "Co" for c in F860_RANGE)
SURROGATES = {c for c in UNITS if category(c) == "Cs"}


def pair(high):
    return 0x10000 + ((high - 0xD800) << 10)


# A high surrogate is one that, followed by a low one, makes a code point
# beyond the plane; the private ones lead to the private use planes.
HIGH_SURROGATES = {c for c in SURROGATES
                   if len((chr(c) + "\udc00").encode("utf-16-le", "surrogatepass")
                          .decode("utf-16-le", "surrogatepass")) == 1}
LOW_SURROGATES = SURROGATES - HIGH_SURROGATES
HIGH_PRIVATE_SURROGATES = {c for c in HIGH_SURROGATES if category(pair(c)) == "Co"}

# The Latin ligatures that no single capital raises (their uppercase is two or
# three letters) always expand when the case changes; the sharp s unless the
# mode is 1.
LATIN_LIGATURES = {c for c in UNITS
                   if ucd.name(chr(c), "").startswith("LATIN") and "LIGATURE" in ucd.name(chr(c))
                   and len(chr(c).upper()) > 1}
SHARP_S = members("LATIN SMALL LETTER SHARP S")


# ---- case maps ----
def one_unit(c, s):
    """The unit of a one-character mapping between characters of Unicode 3.2 in the plane, else c."""
    if len(s) != 1:
        return c
    t = ord(s)
    return t if t <= 0xFFFF and assigned(c) and assigned(t) else c


def unicode_lower(c):
    s = chr(c).lower()
    # A lowering that adds combining marks keeps its letter (U+0130 gives U+0069).
    if len(s) > 1 and all(ucd.category(x).startswith("M") for x in s[1:]):
        s = s[0]
    return one_unit(c, s)


def unicode_upper(c):
    s = chr(c).upper()
    # Where the full raising makes two letters, the titlecase keeps one
    # (U+1F80 raises to U+1F88).
    if len(s) > 1:
        s = chr(c).title()
    return one_unit(c, s)


def spans(*entries):
    out = []
    for e in entries:
        out.extend(range(e[0], e[1] + 1) if isinstance(e, tuple) else [e])
    return out


# Units that Unicode changes and the engine leaves as they are.
LOWER_KEPT = spans(
    0x00D0,            # eth
    0x01C5, 0x01C8, 0x01CB, 0x01F2,  # the titlecase digraphs
    0x0220,            # capital N with long right leg
    0x03D8, 0x03F4,    # archaic koppa, capital theta symbol
    (0x1E00, 0x1E9F),  # Latin Extended Additional up to U+1E9F
    0x1F5F, (0x1FBA, 0x1FBC), (0x1FC8, 0x1FCC), (0x1FDA, 0x1FDB), (0x1FEA, 0x1FEC), (0x1FF8, 0x1FFC),
    0x2126, 0x212A, 0x212B)  # ohm, kelvin and angstrom signs
UPPER_KEPT = spans(
    0x00B5, 0x00F0, 0x017F, 0x019E,  # micro sign, eth, long s, n with long right leg
    0x01C5, 0x01C8, 0x01CB, 0x01F2,  # the titlecase digraphs
    0x0268, 0x0345, 0x03D9, 0x03F5,  # i with stroke, ypogegrammeni, archaic koppa, lunate epsilon
    (0x1E00, 0x1E9F),
    0x1F57, (0x1F70, 0x1F7D), 0x1FB3, 0x1FBE, 0x1FC3, 0x1FE5, 0x1FF3)
# The engine's own images.
LOWER_OWN = {
    0x0197: 0x026A,  # capital I with stroke lowers to the small capital I
    0x03D3: 0x03C5, 0x03D4: 0x03CB,  # the upsilon hook symbols lower to letters
}
UPPER_OWN = {
    0x026A: 0x0197,  # and back
    0x028C: 0x039B,  # turned v raises to the capital lambda
    0x03F2: 0x03A3,  # lunate sigma raises to the capital sigma, as in Unicode 3.2
}
# The Cyrillic pairs run on through U+04F6 to U+04FF, which Unicode 3.2 leaves unassigned.
for c in range(0x04F6, 0x0500, 2):
    LOWER_OWN[c] = c + 1
    UPPER_OWN[c + 1] = c


def case_map(unicode_map, kept, own):
    kept = set(kept)
    out = {}
    for c in UNITS:
        t = own.get(c, c if c in kept else unicode_map(c))
        if t != c:
            out[c] = t
    return out


LOWER = case_map(unicode_lower, LOWER_KEPT, LOWER_OWN)
UPPER = case_map(unicode_upper, UPPER_KEPT, UPPER_OWN)

# Raising with ChangeCase also takes the tonos off: a Greek letter that is
# another with an acute accent (tonos) raises to that letter's capital; the
# upsilon hook symbol with acute keeps it.
RAISE = dict(UPPER)
for c in range(0x0370, 0x0400):
    parts = ucd.decomposition(chr(c)).split()
    if (category(c).startswith("L") and len(parts) == 2 and parts[1] == "0301"
            and c != cp("GREEK UPSILON WITH ACUTE AND HOOK SYMBOL")):
        base = int(parts[0], 16)
        RAISE[c] = UPPER.get(base, base)

# The Turkish i rules.
I, SMALL_I = cp("LATIN CAPITAL LETTER I"), cp("LATIN SMALL LETTER I")
DOTTED_I, DOTLESS_I = cp("LATIN CAPITAL LETTER I WITH DOT ABOVE"), cp("LATIN SMALL LETTER DOTLESS I")
LOWER_TURKISH = dict(LOWER)
LOWER_TURKISH.update({I: DOTLESS_I, DOTTED_I: SMALL_I})
RAISE_TURKISH = dict(RAISE)
RAISE_TURKISH.update({SMALL_I: DOTTED_I, DOTLESS_I: I})

# Expansions: the case folding, titlecase and uppercase of the ligatures and the sharp s.
EXPANDING = sorted(LATIN_LIGATURES | SHARP_S)
EXPAND = {c: chr(c).casefold() for c in EXPANDING}
EXPAND_TITLE = {c: chr(c).title() for c in EXPANDING}
EXPAND_UPPER = {c: chr(c).upper() for c in EXPANDING}

# ---- the engine's block ladder ----
# Python's Unicode 3.2 database carries no block list; the ladder is the
# engine's own (Tamil shares index 19, U+D7AF opens 79, 18 and 80 are not used).
LADDER = [0x0000, 0x0080, 0x0100, 0x0180, 0x0250, 0x02B0, 0x0300, 0x0370, 0x0400, 0x0530, 0x0590, 0x0600,
          0x0700, 0x0780, 0x0900, 0x0980, 0x0A00, 0x0A80, None, 0x0B00, 0x0C00, 0x0C80, 0x0D00, 0x0D80, 0x0E00,
          0x0E80, 0x0F00, 0x1000, 0x10A0, 0x1100, 0x1200, 0x13A0, 0x1400, 0x1680, 0x16A0, 0x1780, 0x1800,
          0x1E00, 0x1F00, 0x2000, 0x2070, 0x20A0, 0x20D0, 0x2100, 0x2150, 0x2190, 0x2200, 0x2300, 0x2400,
          0x2440, 0x2460, 0x2500, 0x2580, 0x25A0, 0x2600, 0x2700, 0x27C0, 0x27F0, 0x2800, 0x2900, 0x2980,
          0x2A00, 0x2E80, 0x2F00, 0x2FF0, 0x3000, 0x3040, 0x30A0, 0x3100, 0x3130, 0x3190, 0x31A0, 0x3200,
          0x3300, 0x3400, 0x4E00, 0xA000, 0xA490, 0xAC00, 0xD7AF, None, 0xDC00, 0xE000, 0xF900, 0xFB00,
          0xFB50, 0xFE20, 0xFE30, 0xFE50, 0xFE70, 0xFF00, 0xFFF0, 0x10000, 0x10080, 0x10100, 0x10140, 0x10300,
          0x10330, 0x10380, 0x103A0, 0x10400, 0x10450, 0x10480, 0x10800, 0x10900, 0x10A00, 0x12000, 0x12400,
          0x1D000, 0x1D100, 0x1D200, 0x1D300, 0x1D360, 0x1D400, 0x20000, 0x2F800, 0xE0000, 0xE0100, 0xF0000,
          0x100000]
assert len(LADDER) == 120 and LADDER[18] is None and LADDER[80] is None and LADDER[119] == 0x100000


# ---- writing ----
def ranges(codes):
    out = []
    for c in sorted(codes):
        if out and out[-1][1] == c - 1:
            out[-1][1] = c
        else:
            out.append([c, c])
    return out


def render():
    lines = ["# Generated by generate_unicode_expectations.py from the Unicode 3.2",
             "# character database; do not edit."]

    def section(name, domain, kind):
        lines.append("")
        lines.append("[%s %s %s]" % (name, domain, kind))

    def write_set(name, domain, codes):
        section(name, domain, "set")
        lines.extend("%04X %04X" % (a, b) for a, b in ranges(codes))

    def write_map(name, mapping):
        section(name, "units", "map")
        lines.extend("%04X %04X" % (c, mapping[c]) for c in sorted(mapping))

    def write_text(name, texts):
        section(name, "units", "text")
        lines.extend("%04X %s" % (c, " ".join("%04X" % ord(x) for x in texts[c])) for c in sorted(texts))

    write_set("combining-marks", "code-points", COMBINING)
    write_set("non-spacing-marks", "code-points", NON_SPACING)
    write_set("not-word-chars", "units", NOT_WORD)
    write_set("open-brackets", "code-points", OPEN_BRACKETS)
    write_set("space-chars", "units", SPACES)
    write_set("unicode-space-chars", "units", UNICODE_SPACES)
    write_set("tabs", "units", members("\t"))
    write_set("control-chars", "units", CONTROLS)
    write_set("paragraph-breaks", "units", PARAGRAPH_BREAKS)
    write_set("paragraph-breaks-with-end-of-text", "units", PARAGRAPH_BREAKS | members("\x03"))
    write_set("open-quotes", "units", OPEN_QUOTES)
    write_set("close-quotes", "units", CLOSE_QUOTES)
    write_set("hyphens-and-dashes", "units", HYPHENS)
    write_set("soft-hyphens", "units", members("SOFT HYPHEN"))
    write_set("periods", "units", members("FULL STOP"))
    write_set("f860-range", "units", F860_RANGE)
    write_set("high-surrogates", "units", HIGH_SURROGATES)
    write_set("high-private-surrogates", "units", HIGH_PRIVATE_SURROGATES)
    write_set("low-surrogates", "units", LOW_SURROGATES)
    write_set("case-expansion", "units", LATIN_LIGATURES | SHARP_S)
    write_set("case-expansion-mode-1", "units", LATIN_LIGATURES)
    write_map("lower", LOWER)
    write_map("upper", UPPER)
    write_map("raise", RAISE)
    write_map("lower-turkish", LOWER_TURKISH)
    write_map("raise-turkish", RAISE_TURKISH)
    write_text("expand", EXPAND)
    write_text("expand-title", EXPAND_TITLE)
    write_text("expand-upper", EXPAND_UPPER)
    section("block-index", "code-points", "index")
    bounds = [(b, i) for i, b in enumerate(LADDER) if b is not None]
    for k, (bound, index) in enumerate(bounds):
        last = bounds[k + 1][0] - 1 if k + 1 < len(bounds) else 0x10FFFF
        lines.append("%04X %04X %d" % (bound, last, index))
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    text = render()
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2], encoding="ascii") as f:
            if f.read() != text:
                sys.exit("%s differs from what the Unicode 3.2 data give; regenerate it" % sys.argv[2])
    elif len(sys.argv) == 1:
        sys.stdout.write(text)
    else:
        sys.exit(__doc__)
