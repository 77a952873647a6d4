"""What a client of the accessibility bus costs a program, seen from outside:
the program (argv[1]) runs on the display and buses its caller made for it
(bench/bus), its sign running, while this client asks and floods.
Prints one line of key=value figures."""
import os
import pathlib
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "support"))
import rawbus  # noqa: E402
import repaints  # noqa: E402

ROOT = "/org/a11y/atspi/accessible/root"
ACCESSIBLE = "org.a11y.atspi.Accessible"
BUS = ("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus")


def cpu_ms(pid):
    """Time on a core of all the program's threads so far."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                total += int(stat.read().split()[0])
        except FileNotFoundError:
            pass
    return total / 1e6


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))


def answered(reply):
    return reply is not None and reply.get_message_type() == 2  # a method's return


class Probe:
    def __init__(self, program):
        self.pid = program.pid
        self.address = rawbus.session_accessibility_address()
        self.bus = rawbus.RawBus(self.address)
        self.name = None
        end = time.monotonic() + 20
        while self.name is None and time.monotonic() < end:
            for name in self.bus.call(*BUS, "ListNames").get_body().unpack()[0]:
                pid = self.bus.call(*BUS, "GetConnectionUnixProcessID", "s", (name,))
                if name.startswith(":") and answered(pid) and pid.get_body().unpack()[0] == self.pid \
                        and answered(self.bus.call(name, ROOT, ACCESSIBLE, "GetRole", timeout=5)):
                    self.name = name
            time.sleep(0.2)
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                 str(self.pid), "--name", "Tarvelo"], capture_output=True,
                                text=True, timeout=20).stdout.split()[-1]
        self.watch = repaints.Repaints(int(window))

    def reader_waits(self, budget=30):
        """How long a new client waits for its GetRole; None: past the budget."""
        bus = rawbus.RawBus(self.address)
        started = time.monotonic()
        reply = bus.call(self.name, ROOT, ACCESSIBLE, "GetRole", timeout=budget)
        bus.close()
        return time.monotonic() - started if answered(reply) else None

    def find(self, wanted):
        """The first object, from root down, of a name or a role."""
        paths = [ROOT]
        while paths:
            path = paths.pop(0)
            name = self.bus.call(self.name, path, "org.freedesktop.DBus.Properties", "Get", "ss",
                                 (ACCESSIBLE, "Name")).get_body().unpack()[0]
            role = self.bus.call(self.name, path, ACCESSIBLE, "GetRole").get_body().unpack()[0]
            if wanted in (name, role):
                return path
            children = self.bus.call(self.name, path, ACCESSIBLE, "GetChildren")
            paths += [child for _, child in children.get_body().unpack()[0]]
        return None

    def start_sign(self):
        self.bus.call(self.name, self.find("Стартирай"), "org.a11y.atspi.Action", "DoAction", "i",
                      (0,))

    def quiet(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.watch.read()
            time.sleep(0.05)

    def cost(self, count, window=128):
        """A reader's requests, `window` of them in flight, every one answered."""
        blob = rawbus.message(self.name, ROOT, ACCESSIBLE, "GetRole")
        bus = rawbus.RawBus(self.address)
        cpu, started, sent, got = cpu_ms(self.pid), time.monotonic(), 0, 0
        while got < count:
            while sent < count and sent - got < window:
                bus.send(blob)
                sent += 1
            got += answered(bus.read(10))
        return (cpu_ms(self.pid) - cpu) * 1000 / count, (time.monotonic() - started) * 1e6 / count

    def flood(self, count, padding, clients=1, leave=False, member="GetRole", path=ROOT):
        """Requests sent at once; what the program spends and grows by, how long
        a reader then waits, and the ticks its sign loses meanwhile."""
        self.watch.read()
        before, peak, idle, cpu = len(self.watch.times), [0], resident_kb(self.pid), cpu_ms(self.pid)
        done = threading.Event()

        def sample():
            while not done.wait(0.02):
                peak[0] = max(peak[0], resident_kb(self.pid))
        sampler = threading.Thread(target=sample)
        sampler.start()
        if member == "GetRole":
            arguments = ("s", ("x" * padding,)) if padding else ("", ())
        else:
            arguments = ("ii", (0, -1))
        blob = rawbus.message(self.name, path, "org.a11y.atspi.Text" if member == "GetText"
                              else ACCESSIBLE, member, *arguments)
        buses = []
        for _ in range(clients):
            bus = rawbus.RawBus(self.address)
            # Answers read as they come, until the socket is shut down.
            drain = threading.Thread(target=lambda b=bus: [None for _ in iter(b.read, None)])
            drain.start()
            for start in range(0, count, 1000):
                bus.socket.sendall(b"".join(bytes(rawbus.serial(blob, 2 + n))
                                            for n in range(start, min(count, start + 1000))))
            if leave:
                bus.socket.shutdown(socket.SHUT_RDWR)
            buses.append((bus, drain))
        waited = self.reader_waits()
        # Until the program rests: what it did for clients gone counts too.
        last = cpu_ms(self.pid)
        while True:
            self.quiet(0.3)
            now = cpu_ms(self.pid)
            if now - last < 15:
                break
            last = now
        done.set()
        sampler.join()
        for bus, drain in buses:
            if not leave:
                bus.socket.shutdown(socket.SHUT_RDWR)
            drain.join()
            bus.socket.close()
        self.quiet(11)
        return waited, now - cpu, (peak[0] - idle), self.ticks_lost(before)

    def ticks_lost(self, since):
        """How far the beat of each eight that does not repaint moved since
        `since`: ticks lost, as a busy X server's late repaints lose none;
        -1 when the repaints left their 500 ms grid."""
        times = self.watch.times
        before = repaints.beat_of_eight(times[max(1, since - 20):since], times[0])
        after = repaints.beat_of_eight(times[-20:], times[0])
        return -1 if None in (before, after) else (after - before) % 8

    def deaf_after_huge(self):
        """One message of 68 MB behind 20,000 requests: answered after it?"""
        bus = rawbus.RawBus(self.address)
        small = rawbus.message(self.name, ROOT, ACCESSIBLE, "GetRole", no_reply=True)
        bus.socket.sendall(b"".join(bytes(rawbus.serial(small, 2 + n)) for n in range(20_000)))
        bus.call(self.name, ROOT, "org.example.Unknown", "Foo", "s", ("x" * 68_000_000,),
                 timeout=30)
        bus.close()
        time.sleep(1)
        return self.reader_waits(2) is not None

    def joins_new_registry(self):
        registry = self.bus.call(*BUS, "GetConnectionUnixProcessID", "s",
                                 ("org.a11y.atspi.Registry",)).get_body().unpack()[0]
        os.kill(registry, 15)
        while os.path.exists(f"/proc/{registry}"):
            time.sleep(0.05)
        end = time.monotonic() + 2
        while time.monotonic() < end:
            bus = rawbus.RawBus(self.address)
            reply = bus.call("org.a11y.atspi.Registry", ROOT, ACCESSIBLE, "GetChildren", timeout=1)
            bus.close()
            if answered(reply) and any(n == self.name for n, _ in reply.get_body().unpack()[0]):
                return True
            time.sleep(0.1)
        return False


def main():
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    program = subprocess.Popen([sys.argv[1]], env=environment, stderr=open(os.environ.get("PROBE_STDERR", os.devnull), "w"))
    figures = {}
    try:
        probe = Probe(program)
        probe.start_sign()
        probe.quiet(11)
        figures["cost_us"], figures["wall_us"] = probe.cost(20_000)
        for count, padding in ((10_000, 0), (100_000, 0), (10_000, 4096), (100_000, 4096)):
            key = f"{count // 1000}k{'_padded' if padding else ''}"
            waited, cpu, grew, lost = probe.flood(count, padding)
            figures.update({f"{key}_reader_s": waited if waited is not None else -1,
                            f"{key}_cpu_ms": cpu, f"{key}_grew_kb": grew,
                            f"{key}_ticks_lost": lost})
        text = probe.find(61)  # the description, by its role: text
        waited, cpu, grew, lost = probe.flood(500, 0, clients=50, leave=True, member="GetText",
                                              path=text)
        figures.update({"gone_reader_s": waited if waited is not None else -1,
                        "gone_cpu_ms": cpu, "gone_grew_kb": grew})
        figures["huge_answered"] = int(probe.deaf_after_huge())
        figures["registry_rejoined"] = int(probe.joins_new_registry())
    finally:
        program.terminate()
        program.wait(10)
    print(" ".join(f"{key}={value:.3f}" if isinstance(value, float) else f"{key}={value}"
                   for key, value in figures.items()))


if __name__ == "__main__":
    main()
