"""No client of the session can crash, freeze or deafen the window: a fixed
slice of the fuzzer's streams, then each message that ever did, every batch
and every such message followed by a reader's question the program must
answer in time. Says how many messages had each outcome."""
import collections
import os
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import tally  # noqa: E402
from fuzz import PREFIX, Grammar, Msg, hunt, run  # noqa: E402
from tally import check  # noqa: E402

# Seconds a reader waits: a sanitized build on two busy cores answers in a
# small part of it.
BUDGET = 3
SLICE = {seed: 1000 for seed in (1, 2, 3, 4)}
PROPERTIES = "org.freedesktop.DBus.Properties"
# Each message that broke the program, as the fuzzer found it.
FOUND = [
    ("Properties, a misspelt member, no arguments",
     Msg(PREFIX + "@2", PROPERTIES, "GetAlls", "", ())),
    ("Properties, another interface's member, no arguments, no reply asked, big-endian",
     Msg(PREFIX + "@2", PROPERTIES, "SetCurrentValue", "", (), flags=1, big=True)),
    ("Properties, a 252-character unknown member, no arguments",
     Msg(PREFIX + "@6", PROPERTIES, "GetRole" * 36, "", ())),
    ("Properties, another interface's member, no arguments, on the root",
     Msg(PREFIX + "@0", PROPERTIES, "SetCurrentValue", "", ())),
]


def main():
    binary = os.environ["TARVELO_BINARY"]
    outcomes = collections.Counter()
    for seed, count in SLICE.items():
        broke = run(binary, Grammar(seed).batches(count), BUDGET, outcomes)
        what = broke and f"seed {seed}, batch {broke[0]}: {broke[1]}"
        if not check(broke is None, what):
            print("the message that does it, and what it does alone:",
                  hunt(binary, seed, broke[0], BUDGET))
    # Not a slice of errors only: the fuzzer reaches what the program answers.
    check(outcomes["answer"] > sum(outcomes.values()) / 20, "the program answers some messages")
    check(outcomes["no reply"] == 0, "every call that asks for an answer gets one")
    for name, each in FOUND:
        broke = run(binary, [[each]], BUDGET, outcomes)
        check(broke is None, f"{name}: {broke and broke[1]}")
    for outcome, count in outcomes.most_common():
        print(f"{count:7} {outcome}")
    return tally.close()


if __name__ == "__main__":
    sys.exit(main())
