"""Reference answers for the calculator's engine.

Reads lines "precision<TAB>keys<TAB>engine display" from the file named by
argv[1] and prints every line whose display differs from the same keys run
through Python's decimal arithmetic. Keys are separated by blanks: digits,
"." (the decimal separator), + - * / % = sqrt 1/x +/- back CE C MS M+ MR MC.
The display holds the number as text; every result is written there in the
general format with max(2, precision) significant digits (fixed notation
unless the decimal exponent lies above the precision or below -3, then
"d.dddE+x" without leading zeros in the exponent) and read back from it.
Division by zero, the square root of a negative number and a result
beyond 1.1E+4932 end in "Error".
"""
import decimal
import sys

decimal.getcontext().prec = 60
D = decimal.Decimal
LIMIT = D("1.18973149535723176502e4932")


class Error(Exception):
    pass


def fmt(v, precision):
    p = max(2, precision)
    if v.is_zero():
        return "0"
    q = v.copy_abs()
    exp = q.adjusted()  # the exponent of the first digit
    digits = q.scaleb(-exp).quantize(D(1).scaleb(-(p - 1)), rounding=decimal.ROUND_HALF_UP)
    if digits >= 10:
        digits = digits / 10
        exp += 1
    t = format(digits.normalize(), "f")
    sign = "-" if v < 0 else ""
    point = exp + 1  # digits before the decimal point
    if point > p or point < -3:
        return sign + t + "E" + ("-" if exp < 0 else "") + str(abs(exp)) if exp < 0 else sign + t + "E" + str(exp)
    mant = t.replace(".", "")
    if point <= 0:
        s = "0." + "0" * (-point) + mant
    elif point >= len(mant):
        s = mant + "0" * (point - len(mant))
    else:
        s = mant[:point] + "." + mant[point:]
    return sign + s


def run(precision, keys):
    display = "0"
    state = 0
    last = "="
    operand = D(0)
    memory = D(0)

    def number():
        return D(0) if state == 2 else D(display.strip() or "0")

    def show(v):
        nonlocal display, state
        if v.copy_abs() > LIMIT:
            raise Error()
        display = fmt(v, precision)

    def remember(v):
        nonlocal memory
        # The memory keeps what the engine computed, as exactly as the display shows it.
        memory = D(fmt(v, 21)) if v.copy_abs() <= LIMIT else v

    def begin():
        nonlocal display, state
        if state == 0:
            state = 1
            display = "0"

    for k in keys:
        try:
            if state == 2 and k not in ("CE", "C", "MC"):
                continue
            if k == ".":
                begin()
                if "." not in display:
                    display += "."
            elif k.isdigit():
                begin()
                if display == "0":
                    display = ""
                minus = display.find("-")
                if len(display) < max(2, precision) + minus + 1:
                    display += k
            elif k == "back":
                begin()
                if len(display) == 1 or (len(display) == 2 and display[0] == "-"):
                    display = "0"
                else:
                    display = display[:-1]
            elif k == "+/-":
                show(-number())
            elif k in ("+", "-", "*", "/", "%", "="):
                if state == 1:
                    state = 0
                    v = number()
                    if k == "%":
                        if last in ("/", "*"):
                            v = v / 100
                        elif last in ("+", "-"):
                            v = operand * v / 100
                    if last == "/":
                        if v == 0:
                            raise Error()
                        show(operand / v)
                    elif last == "*":
                        show(operand * v)
                    elif last == "-":
                        show(operand - v)
                    elif last == "+":
                        show(operand + v)
                last = k
                operand = number()
            elif k in ("sqrt", "1/x"):
                state = 1 if last in ("/", "*", "-", "+") else 0
                v = number()
                if k == "sqrt":
                    if v < 0:
                        raise Error()
                    show(v.sqrt())
                else:
                    if v == 0:
                        raise Error()
                    show(1 / v)
            elif k in ("MS", "M+"):
                state = 0
                remember(number() if k == "MS" else memory + number())
            elif k == "MR":
                state = 0
                begin()
                show(memory)
            elif k == "MC":
                memory = D(0)
            elif k in ("CE", "C"):
                state = 0
                display = "0"
                last = "="
        except Error:
            state = 2
            display = "Error"
    return display


def main():
    bad = 0
    with open(sys.argv[1]) as f:
        for line in f:
            precision, keys, shown = line.rstrip("\n").split("\t")
            want = run(int(precision), keys.split())
            if want != shown:
                print("%s: engine %s, decimal %s" % (keys, shown, want))
                bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
