"""Times the in-process codec of the Python imaging library on one GIF:
decoding it to pixels and encoding those pixels again. Prints two medians
of processor time in nanoseconds, decode then encode, for the C++ benchmark
to set beside its own processor times (wall time would count the waits of a
loaded machine against the library and not against ours).

Usage: gif_pil.py FILE [REPETITIONS]
"""
import io
import statistics
import sys
import time

from PIL import Image


def median_ns(action, repetitions):
    times = []
    for _ in range(repetitions):
        start = time.process_time_ns()
        action()
        times.append(time.process_time_ns() - start)
    return int(statistics.median(times))


def main():
    path = sys.argv[1]
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    with open(path, "rb") as f:
        data = f.read()

    def decode():
        with Image.open(io.BytesIO(data)) as image:
            image.load()

    with Image.open(io.BytesIO(data)) as image:
        image.load()
        pixels = image.copy()

    def encode():
        out = io.BytesIO()
        pixels.save(out, format="GIF")

    decode()
    encode()
    print(median_ns(decode, repetitions), median_ns(encode, repetitions))


if __name__ == "__main__":
    main()
