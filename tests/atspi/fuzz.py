"""A hostile client of the session: messages from a grammar of its own, one
seed one stream, sent to the program on the accessibility bus in batches,
each followed by a reader's question it must answer in time. Run alone (as
bench/fuzz runs it) it fuzzes the seeds FUZZ_SEEDS ("FIRST:COUNT"), each of
FUZZ_MESSAGES messages, or replays the batch FUZZ_REPLAY ("SEED:BATCH")."""
import collections
import functools
import os
import pathlib
import random
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from rawbus import RawBus, complete_types, message, raw_message  # noqa: E402
from rawbus import session_accessibility_address  # noqa: E402

PREFIX, ACCESSIBLE = "/org/a11y/atspi/accessible/", "org.a11y.atspi.Accessible"
ROOT, BATCH = PREFIX + "root", 200
BUS = ("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus")
# What any AT-SPI client may call: interfaces, each member with its arguments.
MATCH = "(aiia{ss}iaiiasib)"
CALLS = f"""org.a11y.atspi.Accessible GetChildAtIndex:i GetChildren: GetIndexInParent:
    GetRelationSet: GetRole: GetRoleName: GetLocalizedRoleName: GetState: GetAttributes:
    GetApplication: GetInterfaces:
org.a11y.atspi.Component Contains:iiu GetAccessibleAtPoint:iiu GetExtents:u GetPosition:u
    GetSize: GetLayer: GetMDIZOrder: GrabFocus: GetAlpha: SetExtents:iiiiu SetPosition:iiu
    SetSize:ii ScrollTo:u ScrollToPoint:uii
org.a11y.atspi.Action GetDescription:i GetName:i GetLocalizedName:i GetKeyBinding:i
    GetActions: DoAction:i
org.a11y.atspi.Text GetStringAtOffset:iu GetText:ii SetCaretOffset:i GetTextBeforeOffset:iu
    GetTextAtOffset:iu GetTextAfterOffset:iu GetCharacterAtOffset:i GetAttributeValue:is
    GetAttributes:i GetDefaultAttributes: GetCharacterExtents:iu GetOffsetAtPoint:iiu
    GetNSelections: GetSelection:i AddSelection:ii RemoveSelection:i SetSelection:iii
    GetRangeExtents:iiu GetBoundedRanges:iiiiuuu GetAttributeRun:ib ScrollSubstringTo:iiu
org.a11y.atspi.EditableText SetTextContents:s InsertText:isi CopyText:ii CutText:ii
    DeleteText:ii PasteText:i
org.a11y.atspi.Value SetCurrentValue:d org.a11y.atspi.Socket Embedded:s
org.a11y.atspi.Cache GetItems:
org.a11y.atspi.Application GetLocale:u RegisterEventListener:s DeregisterEventListener:s
org.a11y.atspi.Collection GetMatches:{MATCH}uib GetMatchesTo:o{MATCH}uuibib
    GetMatchesFrom:o{MATCH}uib GetActiveDescendant:
org.a11y.atspi.Selection GetSelectedChild:i SelectChild:i DeselectChild:i SelectAll:
org.a11y.atspi.Table GetAccessibleAt:ii GetRowAtIndex:i GetRowExtentAt:ii GetSelectedRows:
org.freedesktop.DBus.Properties Get:ss Set:ssv GetAll:s
org.freedesktop.DBus.Peer Ping: org.freedesktop.DBus.Introspectable Introspect:"""
METHODS = {}
for word in CALLS.split():
    if ":" not in word:
        METHODS[word] = members = {}
    else:
        members.update([word.split(":")])
# Every object has these; fewer have the rest.
WEIGHTS = [dict(Accessible=6, Component=4, Action=4, Text=3, Properties=5).get(i.split(".")[-1], 1)
           for i in METHODS]
PROPERTIES = ("Name Description Parent ChildCount Locale AccessibleId HelpText ToolkitName Version "
              "Id CharacterCount CaretOffset NActions MinimumValue CurrentValue NSelectedChildren"
              ).split()
WORDS = [*METHODS, *PROPERTIES, "", "x", "Ωмега", "object:state-changed:focused", "level"]
PATHS = [ROOT, "/org/a11y/atspi/null", PREFIX + "2147483648", "/"]
INTEGERS = dict(y=(0, 255), b=(0, 1), n=(-2**15, 2**15 - 1), q=(0, 2**16 - 1), u=(0, 2**32 - 1),
                i=(-2**31, 2**31 - 1), h=(0, 2**32 - 1), x=(-2**63, 2**63 - 1), t=(0, 2**64 - 1))
EXTREMES = (0, 1, 2, -1, 7, 2**31 - 1, -2**31, 2**31, 2**32 - 1, 2**63 - 1, -2**63, 2**64 - 1)
DOUBLES = (0.0, -0.0, 0.5, -1.0, 1e308, -1e308, 5e-324, float("inf"), float("-inf"), float("nan"))


class Msg(collections.namedtuple("Msg", "path interface member signature args flags kind declared "
                                        "big risky", defaults=(0, 1, None, False, False))):
    """One message; "@N" in its path is the Nth object a reader's walk finds.
    Risky: the bus may refuse it, and close the connection that sent it."""

    def wire(self, name, ids):
        path = re.sub(r"@(\d+)", lambda at: ids[int(at[1]) % len(ids)], self.path)
        return raw_message(name, path, *self[1:9])


class Grammar:
    """The stream of one seed."""

    def __init__(self, seed):
        self.rng = random.Random(seed)

    def batches(self, count):
        return [[self.message() for _ in range(BATCH)] for _ in range(count // BATCH)]

    def maybe(self, chance):
        return self.rng.random() < chance

    def path(self):
        r, form = self.rng, self.rng.random()
        target = f"@{r.randrange(16)}" if self.maybe(0.85) else str(r.choice(  # or no object's
            [r.randrange(64), 2**31 + r.randrange(64), 2**64 - 1, 10**30, r.getrandbits(64)]))
        if form < 0.8:
            return PREFIX + target
        if form < 0.85:
            return PREFIX + r.choice(["0", "00", "x"]) + target + r.choice(["", "/0", "/root", "_"])
        if form < 0.95:
            return r.choice(PATHS + [PREFIX[:-1], "/org/a11y/atspi/cache", ROOT + "/1", BUS[1]])
        self.risky = True
        return r.choice(["", "relative", PREFIX, PREFIX + "-1", "//", PREFIX + target + "/"])

    def type(self, depth=0):
        r = self.rng.random()
        if depth > 3 or r < 0.6:
            return self.rng.choice("ybnqiuxtdsogvh")
        if r < 0.75:
            return "a" + self.type(depth + 1)
        if r < 0.85:
            return "a{" + self.rng.choice("ysiuxo") + self.type(depth + 1) + "}"
        return "(" + "".join(self.type(depth + 1) for _ in range(self.rng.randint(1, 3))) + ")"

    def value(self, kind, depth=0):
        r, code = self.rng, kind[0]
        if code in "bsog" and self.maybe(0.02):  # what no bus takes
            self.risky = True
            return r.choice([2, 2**32 - 1] if code == "b" else [b"\xff", b"a\0b", "a//b", "(", "-"])
        if code in INTEGERS:
            self.risky |= code == "h"  # a file descriptor, and none passed
            low, high = INTEGERS[code]
            return r.choice([*(e for e in EXTREMES if low <= e <= high), r.randint(low, high),
                             r.randint(0, min(high, 60)), r.randint(0, min(high, 60))])
        if code == "d":
            return r.choice([*DOUBLES, r.uniform(-1e4, 1e4)])
        if code == "s" and depth == 0 and self.maybe(0.01):
            return "x", 1 << r.choice([16, 20])
        if code in "sog":
            return r.choice(dict(s=WORDS, o=PATHS, g=["", "i", "a{sv}", self.type()])[code])
        if code == "v" and self.maybe(0.02):  # nested, at times deeper than the bus takes
            nested = r.randint(10, 70)
            self.risky |= nested > 30
            return functools.reduce(lambda inner, _: ("v", inner), range(nested), ("i", 1))
        if code == "v":
            inner = self.type()
            return inner, self.value(inner, depth + 1)
        if code == "a" and depth == 0 and len(kind) == 2 and self.maybe(0.02):
            return b"\1" * (1 << 20) if kind == "ay" else (self.value(kind[1:], 1), 1 << 14)
        if code == "a":
            count = r.choice([0, 1, 2, 3, r.randrange(50 if depth == 0 else 4)])
            return [self.value(kind[1:], depth + 1) for _ in range(count)]
        return tuple(self.value(part, depth + 1) for part in complete_types(kind[1:-1]))

    def message(self):
        r, self.risky = self.rng, False
        interface = r.choices(list(METHODS), WEIGHTS)[0]
        member = r.choice(list(METHODS[interface]))
        signature, form = METHODS[interface][member], r.random()
        if form < 0.08:
            interface = r.choice([None, "org.a11y.atspi.Nope", "com.example.Tarvelo"])
        elif form < 0.12:  # misspelt, at times past what the bus takes
            at, self.risky = r.randrange(len(interface)), True
            interface = interface[:at] + r.choice(["", interface[at] * 2, "x"]) + interface[at + 1:]
        elif form < 0.2:
            member = r.choice(list(r.choice(list(METHODS.values()))))
        elif form < 0.26:
            member = r.choice([member[:-1], member + "s", member.lower(), "Nope", "GetRole" * 36])
        elif form < 0.28:
            member, self.risky = r.choice(["", "1Get", "Get.Role", "Get-Role", "x" * 300]), True
        shape, types = r.random(), complete_types(signature)
        if shape < 0.1:
            signature = ""
        elif shape < 0.2:
            signature = "".join(self.type() for _ in range(r.randint(1, 3)))
        elif shape < 0.3:
            signature = "".join(self.type() if self.maybe(0.5) else t for t in types)
        elif shape < 0.4:
            signature = "".join(types[:-1]) if self.maybe(0.5) else signature + self.type()
        args = tuple(self.value(t) for t in complete_types(signature))
        if str(interface).endswith("Properties") and signature[:2] == "ss" and self.maybe(0.7):
            args = (r.choice(list(METHODS)[:12]), r.choice(PROPERTIES)) + args[2:]
        declared = None
        if self.maybe(0.01):  # a header that says another signature than its body's
            declared, self.risky = r.choice(["", "i", "s", "(", self.type()]), True
        kind = 4 if self.maybe(0.03) else 1  # a signal
        self.risky |= kind == 4 and interface is None
        flags = r.choice([1, 2, 4, 0xf1]) if self.maybe(0.12) else 0
        return Msg(self.path(), interface, member, signature, args, flags, kind, declared,
                   self.maybe(0.05), self.risky)


class Program:
    """The program under test on this session's accessibility bus, a reader
    of it and the fuzzer's own connection."""

    def __init__(self, binary):
        self.log = tempfile.TemporaryFile()
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        self.process = subprocess.Popen([binary], stdout=subprocess.DEVNULL, stderr=self.log,
                                        env=environment)
        self.address = session_accessibility_address()
        self.reader = self.bus = RawBus(self.address)
        name, end = None, time.monotonic() + 60
        while not name and self.process.poll() is None and time.monotonic() < end:
            time.sleep(0.05)
            name = self.window()
        if not name:
            self.stop()
            raise RuntimeError(f"the program showed readers no window ({self.process.returncode})")
        # Its objects, as a reader walks them from the root.
        self.name, self.ids, paths = name, ["root"], [ROOT]
        for path in paths:
            for _, child in self.ask(name, path, ACCESSIBLE, "GetChildren") or []:
                if child.startswith(PREFIX) and child not in paths:
                    self.ids.append(child[len(PREFIX):])
                    paths.append(child)
        self.bus = RawBus(self.address)

    def ask(self, *call):
        reply = self.reader.call(*call, timeout=10)
        return reply.get_body().unpack()[0] if reply and reply.get_message_type() == 2 else None

    def window(self):
        """Its name on the bus, once the registry lists it with its window."""
        for name, _ in self.ask("org.a11y.atspi.Registry", ROOT, ACCESSIBLE, "GetChildren") or []:
            if (self.ask(*BUS, "GetConnectionUnixProcessID", "s", (name,)) == self.process.pid
                    and self.ask(name, ROOT, ACCESSIBLE, "GetChildren")):
                return name
        return None

    def send(self, messages, outcomes, budget):
        """Sends the messages as fast as the bus takes them, then counts each
        one's outcome. One the bus may refuse, and then close the connection
        it came by, goes alone."""
        waiting = {}
        for each in messages:
            if each.risky:
                self.settle(waiting, outcomes, budget)
            try:
                waiting[self.bus.send(each.wire(self.name, self.ids))] = each
            except OSError:  # closed for an earlier one
                outcomes["closed by the bus"] += 1
            if each.risky:
                self.settle(waiting, outcomes, budget)
        self.settle(waiting, outcomes, budget)

    def settle(self, waiting, outcomes, budget):
        """Counts the answers to the messages waiting for one. The program
        answers a connection's calls in order: once it has answered a call
        sent after them, what is still unanswered gets no answer."""
        try:
            last = self.bus.send(message(self.name, ROOT, ACCESSIBLE, "GetRole"))
        except OSError:
            self.bus.closed = True
        while not self.bus.closed and (reply := self.bus.read(budget)) is not None \
                and reply.get_reply_serial() != last:
            if waiting.pop(reply.get_reply_serial(), None):
                outcomes[reply.get_error_name() or "answer"] += 1
        for each in waiting.values():
            outcomes["closed by the bus" if self.bus.closed else
                     "none asked" if each.kind != 1 or each.flags & 1 else "no reply"] += 1
        waiting.clear()
        if self.bus.closed:
            self.bus.close()
            self.bus = RawBus(self.address)

    def trouble(self, budget):
        """What is wrong if the program is dead, or a reader's question gets
        no answer within `budget` seconds; '' if nothing."""
        reply = self.reader.call(self.name, ROOT, ACCESSIBLE, "GetRole", timeout=budget)
        if reply and reply.get_message_type() == 2:
            return ""
        try:  # a program that dies may still be dying
            code = self.process.wait(budget)
        except subprocess.TimeoutExpired:  # frozen if running, deaf if asleep
            with open(f"/proc/{self.process.pid}/stat") as stat:
                state = {"R": "running", "S": "asleep"}.get(stat.read().rsplit(")")[-1].split()[0])
            return (f"a reader's GetRole got {reply.get_error_name() if reply else 'no answer'} in "
                    f"{budget} s, the program {state or 'stopped'}")
        self.log.seek(0)
        said = re.findall(r"^.*(?:SUMMARY|ERROR|ASSERT|terminate|[Ff]atal).*$",
                          self.log.read().decode(errors="replace"), re.M)
        return (f"died of {signal.Signals(-code).name}" if code < 0 else f"exited with {code}") + \
            "".join(f": {line[:200]}" for line in said[-1:])

    def stop(self):
        self.process.kill()
        self.process.wait()
        self.reader.close()
        self.bus.close()


def run(binary, batches, budget, outcomes=None):
    """Sends each batch in turn to a fresh program: the index of the first
    after which it is in trouble, and the trouble; or None."""
    program = Program(binary)
    try:
        for index, batch in enumerate(batches):
            program.send(batch, collections.Counter() if outcomes is None else outcomes, budget)
            if trouble := program.trouble(budget):
                return index, trouble
    finally:
        program.stop()
    return None


def hunt(binary, seed, index, budget):
    """The first message of a seed's batch after which a fresh program, sent
    them one by one, is in trouble, and what it does to one alone; or None."""
    batch = Grammar(seed).batches((index + 1) * BATCH)[index]
    found = run(binary, ([each] for each in batch), budget)
    return found and (batch[found[0]], (run(binary, [[batch[found[0]]]], budget) or (0, ""))[1])


def main():
    binary, budget = os.environ["TARVELO_BINARY"], float(os.environ.get("FUZZ_BUDGET", 2))
    if replay := os.environ.get("FUZZ_REPLAY"):
        return print(hunt(binary, *map(int, replay.split(":")), budget))
    first, count = map(int, os.environ.get("FUZZ_SEEDS", "0:1").split(":"))
    for seed in range(first, first + count):
        outcomes, started = collections.Counter(), time.monotonic()
        broke = run(binary, Grammar(seed).batches(int(os.environ.get("FUZZ_MESSAGES", 10000))),
                    budget, outcomes)
        rate = sum(outcomes.values()) / (time.monotonic() - started)
        found = broke and f"batch {broke[0]}: {broke[1]}; {hunt(binary, seed, broke[0], budget)}"
        print(f"seed {seed}: {sum(outcomes.values())} messages, {rate:.0f}/s, "
              f"{found or 'alive and answering'}; {dict(outcomes.most_common())}", flush=True)


if __name__ == "__main__":
    main()
