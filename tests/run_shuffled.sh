#!/bin/sh
# Runs every test of a test program in one process, in the order a seed
# shuffles them: the given seed, else a new one each run. The seed is
# printed first, so that a failing order can be run again.
#
# Usage: run_shuffled.sh PROGRAM [SEED]
set -eu
program="$1"
seed="${2:-}"
if [ -z "$seed" ]; then
  # 1 to 99999: gtest's range, without 0, which would pick one from the clock.
  seed=$(( $(od -An -N4 -tu4 /dev/urandom | tr -d ' ') % 99999 + 1 ))
fi
echo "shuffled with seed $seed: $program --gtest_shuffle --gtest_random_seed=$seed"
exec "$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1
