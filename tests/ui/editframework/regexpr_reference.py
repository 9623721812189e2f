"""Reference answers for the mask regular-expression engine.

Reads lines "pattern<TAB>flags<TAB>input-hex<TAB>engine-answer" from the file
named by argv[1] (flags: "i" ignore case; date separator argv[2], time
separator argv[3]) and prints every line whose answer differs from that of the
`regex` module: "complete" for a full match, "prefix" for a text that can
still be completed (a partial full match), "refused" otherwise. The mask
syntax is translated first: blanks between tokens are ignored, '...' quotes
text, / and : are the regional separators, \\N repeats the pattern (not the
text) of block N.
"""
import sys

import regex

BLANKS = "\x00\t\n\x0c\r "


def esc(c):
    return "\\x%02x" % ord(c)


def translate(p, date_sep, time_sep, ignore_case):
    """The Python form of a mask expression. Ignoring case applies to the
    expression's characters only: its ranges and classes stay as they are."""

    def lit(c):
        return "(?i:%s)" % esc(c) if ignore_case and c.lower() != c.upper() else esc(c)

    out = []
    groups = []  # [start index in out, text or None while open]
    stack = []
    i = 0
    n = len(p)

    def quoted(i):
        s = ""
        while True:
            c = p[i]
            i += 1
            if c == "'":
                if i < n and p[i] == "'":
                    i += 1
                else:
                    return s, i
            s += c

    def escape(i, in_class):
        c = p[i]
        i += 1
        table = {"d": "0-9" if in_class else "[0-9]",
                 "D": None if in_class else "[^0-9]",
                 "w": "A-Za-z0-9_" if in_class else "[A-Za-z0-9_]",
                 "W": None if in_class else "[^A-Za-z0-9_]",
                 "s": "\\x00\\t\\n\\x0c\\r " if in_class else "[\\x00\\t\\n\\x0c\\r ]",
                 "S": None if in_class else "[^\\x00\\t\\n\\x0c\\r ]",
                 "t": esc("\t"), "n": esc("\n"), "r": esc("\r"), "f": esc("\f"), "a": esc("\a"),
                 "e": esc("\x1b")}
        if c in table:
            if table[c] is None:
                raise ValueError("negated class inside a class")
            return table[c], i
        if c == "x":
            return esc(chr(int(p[i:i + 2], 16))), i + 2
        if c.isdigit() and c != "0" and not in_class:
            return "(?:%s)" % groups[int(c) - 1][1], i
        return esc(c), i

    while i < n:
        c = p[i]
        i += 1
        if c in BLANKS:
            continue
        if c == "'":
            s, i = quoted(i)
            out.append("".join(lit(x) for x in s))
        elif c == "(":
            groups.append([len(out), None])
            stack.append(len(groups) - 1)
            out.append("(")
        elif c == ")":
            out.append(")")
            g = stack.pop()
            groups[g][1] = "".join(out[groups[g][0] + 1:-1])
        elif c in "*+?|":
            out.append(c)
        elif c == ".":
            out.append("[\\s\\S]")
        elif c == "/":
            out.append(esc(date_sep))
        elif c == ":":
            out.append(esc(time_sep))
        elif c == "\\":
            s, i = escape(i, False)
            out.append(s)
        elif c == "{":
            s = "{"
            while p[i] != "}":
                if p[i] not in BLANKS:
                    s += p[i]
                i += 1
            out.append(s + "}")
            i += 1
        elif c == "[":
            s = "["
            first = True
            while True:
                c = p[i]
                i += 1
                if c in BLANKS:
                    continue
                if c == "]" :
                    break
                if first and c == "^":
                    s += "^"
                elif c == "'":
                    q, i = quoted(i)
                    s += "".join(esc(x) for x in q)
                elif c == "\\":
                    e, i = escape(i, True)
                    s += e
                elif c == "/":
                    s += esc(date_sep)
                elif c == ":":
                    s += esc(time_sep)
                elif c == "-":
                    j = i
                    while p[j] in BLANKS:
                        j += 1
                    s += esc("-") if p[j] == "]" else "-"
                else:
                    s += esc(c)
                first = False
            out.append(s + "]")
        else:
            out.append(lit(c))
    return "".join(out)


def answer(compiled, text):
    m = compiled.fullmatch(text, partial=True)
    if m is None:
        return "refused"
    return "prefix" if m.partial else "complete"


def main():
    date_sep, time_sep = sys.argv[2], sys.argv[3]
    cache = {}
    with open(sys.argv[1], encoding="latin-1") as f:
        for line in f:
            pattern, flags, text_hex, engine = line.rstrip("\n").split("\t")
            key = (pattern, flags)
            if key not in cache:
                cache[key] = regex.compile(translate(pattern, date_sep, time_sep, "i" in flags))
            text = bytes.fromhex(text_hex).decode("latin-1")
            ref = answer(cache[key], text)
            if ref != engine:
                print("%s\t%s\t%r\tengine=%s\treference=%s" % (pattern, flags, text, engine, ref))


if __name__ == "__main__":
    main()
