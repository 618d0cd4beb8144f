#!/usr/bin/python3
"""compare_rates.py WHAT A B N

Whether A of N runs with the plug-in and B of N runs without it may come
from one rate: Fisher's exact test, one-sided (more with the plug-in).
Prints the counts and the probability of seeing at least A with the
plug-in if the plug-in changed nothing; exits 1 when that is below 5%."""

import math
import sys


def at_least_as_many(a, b, n):
    """P(X >= a) for X the runs with the plug-in among the a + b runs that
    went wrong, when each of the 2n runs is as likely to be one of them."""
    total = a + b
    ways = math.comb(2 * n, total)
    return sum(math.comb(n, k) * math.comb(n, total - k) for k in range(a, min(total, n) + 1)) / ways


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    what = sys.argv[1]
    a, b, n = (int(x) for x in sys.argv[2:])
    p = at_least_as_many(a, b, n)
    verdict = "more than Ardour alone" if p < 0.05 else "as many as Ardour alone, within chance"
    print(f"{what}: {a} of {n} with the plug-in, {b} of {n} without (p = {p:.2f}): {verdict}")
    sys.exit(1 if p < 0.05 else 0)


main()
