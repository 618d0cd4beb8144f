#!/usr/bin/python3
"""compare_rates.py WHAT A B N

Whether A of N runs with the plug-in and B of N runs without it may come
from one rate: Fisher's exact test (scipy), one-sided (more with the
plug-in). Prints the counts and the probability of seeing at least A with
the plug-in if the plug-in changed nothing; exits 1 when that is below 5%."""

import sys

from scipy.stats import fisher_exact


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    what = sys.argv[1]
    a, b, n = (int(x) for x in sys.argv[2:])
    p = fisher_exact([[a, n - a], [b, n - b]], alternative="greater")[1]
    verdict = "more than Ardour alone" if p < 0.05 else "as many as Ardour alone, within chance"
    print(f"{what}: {a} of {n} with the plug-in, {b} of {n} without (p = {p:.2f}): {verdict}")
    sys.exit(1 if p < 0.05 else 0)


main()
