#!/usr/bin/python3
"""End-to-end runs of the Quillon window on a real (virtual) desktop, driven through the
accessibility bus as a screen reader would. Run inside ../shared/desktop/session:

    ../shared/desktop/session -- /usr/bin/python3 tests/e2e/main_window.py build/release/bin [SHOTS]

1. A fresh user folder: add a folder queue through the queue dialog, add a ticket, change a value
   in the editor, save, send two PDF files and one that the model's sniffer refuses; the form
   then names the last PDF as the last file sent, and the output folder's files must be exactly
   what `quillon-cli render` gives around each file.
2. The LPR daemon of ../shared/peers with its queue written into Ferrule.que before the start
   (the dialog refuses loopback addresses): Cancel during the first of three files sends one job.
3. A raw TCP printer on loopback that holds the data: the progress window stays up to be seen,
   and Abort ends the file before all of it has gone, with a message that says so.
Screenshots of the windows go to SHOTS (default: build/e2e-shots).
"""
import os
import pathlib
import struct
import subprocess
import signal
import socket
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
SHARED = ROOT.parent / "shared"
sys.path.insert(0, str(SHARED / "desktop"))
import a11y  # noqa: E402

BIN = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build/release/bin").resolve()
SHOTS = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else ROOT / "build/e2e-shots").resolve()
MODEL, VERSION = "Tessel 2", "1.0"


def shot(name):
    SHOTS.mkdir(parents=True, exist_ok=True)
    time.sleep(0.3)  # let the window paint
    subprocess.run(["/usr/bin/import", "-window", "root", str(SHOTS / f"{name}.png")], check=True)


def start(home):
    env = dict(os.environ, XDG_DATA_HOME=str(home))
    proc = subprocess.Popen([str(BIN / "Quillon")], env=env)
    app = a11y.app_of(proc.pid)
    return proc, app, a11y.window(app, "frame", "Quillon")


def exit_program(win, proc):
    a11y.press_nowait(menu_item(win, "Queues", "Exit"))
    return proc.wait(timeout=20)


def kill(proc):
    """Ends a program that a failed check left running."""
    if proc and proc.poll() is None:
        proc.kill()
        proc.wait()


def status_text(win):
    """The status bar's report of the last send (the label's description carries its text)."""
    bar = a11y.find(win, "status bar", "Status")
    return a11y.find(bar, "label", "Last send").description


def wait_status(win, text, timeout=30):
    a11y.wait_until(f"status {text!r}", lambda: status_text(win) == text, timeout=timeout)


def menu_item(win, menu, item):
    return a11y.find(a11y.find(win, "popup menu", menu), "menu item", item)


def choose(app, dialog, label, text):
    """Picks text in the combo box labelled label (a real click opens it, a click picks)."""
    combo = a11y.find(dialog, "combo box", pred=a11y.labelled_by(label))
    a11y.click(combo)
    item = a11y.wait_until(f"{text!r} in the list", lambda: a11y.find(app, "list item", text))
    a11y.click(item)
    a11y.wait_until(f"{label} = {text!r}",
                    lambda: a11y.find(dialog, "combo box", pred=a11y.labelled_by(label)).name == text)


def user_folder(home):
    return home / "Quillon" / "Generic"


def cli(home, *args):
    env = dict(os.environ, XDG_DATA_HOME=str(home))
    return subprocess.run([str(BIN / "quillon-cli"), *args], env=env, check=True,
                          capture_output=True).stdout


def folder_queue_case(work):
    home, out = work / "data", work / "out"
    out.mkdir()
    files = []
    for name, body in [("a.pdf", b"%PDF-1.4 first\n" * 300), ("b.pdf", b"%PDF-1.7 second\n" * 700),
                       ("notes.txt", b"not a pdf\n")]:
        (work / name).write_bytes(body)
        files.append(work / name)
    proc, app, win = start(home)
    try:
        shot("main-window-empty")
        a11y.press_nowait(menu_item(win, "Queues", "Add"))
        dlg = a11y.window(app, "dialog", "Queue Management Dialog")
        a11y.set_text(a11y.find(dlg, "text", "Name"), "Proofs")
        a11y.set_text(a11y.find(dlg, "text", "Description"), "PDF proofs to disk")
        choose(app, dlg, "Model", MODEL)
        a11y.click(a11y.find(dlg, "radio button", "FILE"))
        a11y.wait_until("the folder field", lambda: a11y.find(dlg, "text", "Output Folder"))
        a11y.set_text(a11y.find(dlg, "text", "Output Folder"), str(out))
        shot("queue-dialog")
        a11y.press_nowait(a11y.find(dlg, "push button", "OK"))
        a11y.gone(app, "dialog", "Queue Management Dialog")

        a11y.press_nowait(menu_item(win, "Tickets", "Add"))
        tdlg = a11y.window(app, "dialog", "Job Ticket Description")
        a11y.set_text(a11y.find(tdlg, "text", "Name"), "Proof")
        a11y.set_text(a11y.find(tdlg, "text", "Description"), "two-sided proof")
        a11y.press_nowait(a11y.find(tdlg, "push button", "OK"))
        a11y.gone(app, "dialog", "Job Ticket Description")
        duplex = a11y.find(win, "check box", "Print on both sides")
        before = "checked" in a11y.states(duplex)
        a11y.click(duplex)
        a11y.wait_until("the box to change", lambda: ("checked" in a11y.states(duplex)) != before)
        a11y.press(menu_item(win, "Tickets", "Save"))
        a11y.press(menu_item(win, "Queues", "Save"))
        shot("main-window")

        a11y.press_nowait(menu_item(win, "Print", "Send Files With Ticket..."))
        chooser = a11y.window(app, "dialog", "Print Dialog")
        name = a11y.find(chooser, "text", pred=a11y.labelled_by("File name:"))
        a11y.set_text(name, " ".join(f'"{f}"' for f in files))
        a11y.press_nowait(a11y.find(chooser, "push button", "Print"))
        refused = a11y.window(app, "dialog", "Files not processed", timeout=30)
        shot("not-processed")
        a11y.press_nowait(a11y.find(refused, "push button", "OK"))
        a11y.gone(app, "dialog", "Files not processed")
        # The refused file came last; the form names the last file that went.
        last = a11y.find(win, "label", pred=a11y.labelled_by("Last file sent"))
        a11y.wait_until("the last file sent in the form", lambda: last.description == "b.pdf")
        shot("last-file-sent")

        written = sorted(out.iterdir(), key=lambda p: p.stat().st_mtime_ns)
        assert len(written) == 2, written
        for sent, got in zip(files[:2], sorted(written, key=lambda p: p.name)):
            header = cli(home, "render", "Proofs", "--file", str(sent), "--folder-style")
            trailer = cli(home, "render", "Proofs", "--file", str(sent), "--part", "trailer",
                          "--folder-style")
            expected = header + sent.read_bytes() + trailer
            assert got.read_bytes() == expected, f"{got.name}: {len(got.read_bytes())} bytes, expected {len(expected)}"
        assert exit_program(win, proc) == 0
    finally:
        kill(proc)
    print("folder queue: two files sent as quillon-cli renders them, one refused")


def queue_record(name, qtype, port, queue, ip, model, version, description, ticket):
    def s(text):
        b = text.encode()
        assert len(b) < 255
        return bytes([len(b)]) + b
    return (s(name) + struct.pack("<hH", qtype, port) + s(queue) + struct.pack("<I", ip)
            + s(model) + s(version) + s(description) + s(ticket))


def write_queue_list(home, record):
    """One queue written straight into Ferrule.que: the dialog refuses loopback addresses."""
    queues = user_folder(home) / "Queues"
    queues.mkdir(parents=True)
    (queues / "Ferrule.que").write_bytes(struct.pack("<H", 1) + record)


def large_files(work, stem, count, mib):
    files = []
    for i in range(count):
        f = work / f"{stem}{i}.pdf"
        with open(f, "wb") as out:
            out.write(b"%PDF-1.4\n")
            out.write(os.urandom(1 << 20) * mib)
        files.append(f)
    return files


def choose_without_ticket(app, win, files):
    """Opens Send Files Without Ticket and types the files in; returns the chooser."""
    a11y.press_nowait(menu_item(win, "Print", "Send Files Without Ticket..."))
    chooser = a11y.window(app, "dialog", "Print Dialog")
    name = a11y.find(chooser, "text", pred=a11y.labelled_by("File name:"))
    a11y.set_text(name, " ".join(f'"{f}"' for f in files))
    return chooser


def lpd_case(work):
    home, spool = work / "data", work / "spool"
    peers = SHARED / "peers"
    with socket.socket() as probe:  # a free loopback port, as the daemon needs one of its own
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    subprocess.run([str(peers / "lpd-peer"), "start", str(spool), str(port)], check=True)
    proc = None
    try:
        write_queue_list(home, queue_record(
            "Local LPD", 3, port, "lp", 0x7F000001, MODEL, VERSION, "the test daemon", ""))
        files = large_files(work, "big", 3, 48)
        proc, app, win = start(home)
        chooser = choose_without_ticket(app, win, files)
        # The daemon is stopped until Cancel has been seen, so the press cannot come after the
        # first file has already gone.
        lpd = int((spool / "lpd.pid").read_text().split(":")[0])  # pid:start time
        children = subprocess.run(["pgrep", "-P", str(lpd)], capture_output=True, text=True)
        daemon = [lpd] + [int(p) for p in children.stdout.split()]  # a child accepts too
        for pid in daemon:
            os.kill(pid, signal.SIGSTOP)
        try:
            a11y.press_nowait(a11y.find(chooser, "push button", "Print"))
            progress = a11y.window(app, "dialog", "Progress", timeout=30)
            cancel = a11y.find(progress, "push button", "Cancel")
            a11y.press_nowait(cancel)
            a11y.wait_until("Cancel greyed", lambda: "sensitive" not in a11y.states(cancel))
            shot("progress-cancelled")
        finally:
            for pid in daemon:
                os.kill(pid, signal.SIGCONT)
        a11y.gone(app, "dialog", "Progress", timeout=120)
        jobs = subprocess.run([str(peers / "lpd-peer"), "jobs", str(spool)], check=True,
                              capture_output=True, text=True).stdout
        received = [line for line in jobs.splitlines() if line.startswith("== queue")]
        assert len(received) == 1, jobs
        assert "J=big0.pdf" in jobs, jobs
        assert f" {files[0].stat().st_size} " in jobs, jobs
        assert exit_program(win, proc) == 0
    finally:
        kill(proc)
        subprocess.run([str(peers / "lpd-peer"), "stop", str(spool)], check=False)
    print("LPR: Cancel during the first of three files sent one job")


class HoldingPrinter:
    """A raw TCP printer on loopback that takes a little data and then waits for release()."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.connections, self.received = 0, 0
        self.released = threading.Event()
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        self.listener.settimeout(60)
        try:
            while True:
                conn, _ = self.listener.accept()
                self.connections += 1
                with conn:
                    while not self.released.wait(0.05):
                        if self.received < 1 << 20:
                            self.received += len(conn.recv(65536))
                    while chunk := conn.recv(1 << 20):
                        self.received += len(chunk)
        except OSError:
            pass

    def release(self):
        self.released.set()

    def close(self):
        self.release()
        self.listener.close()


def abort_case(work):
    home = work / "data"
    printer = HoldingPrinter()
    proc = None
    try:
        write_queue_list(home, queue_record(
            "Slow press", 1, printer.port, "", 0x7F000001, MODEL, VERSION, "holds the data", ""))
        files = large_files(work, "large", 2, 32)
        proc, app, win = start(home)
        chooser = choose_without_ticket(app, win, files)
        a11y.press_nowait(a11y.find(chooser, "push button", "Print"))
        progress = a11y.window(app, "dialog", "Progress", timeout=30)
        a11y.wait_until("the first file in progress", lambda: printer.received > 0)
        shot("progress")
        a11y.press_nowait(a11y.find(progress, "push button", "Abort"))
        # The printer took only part of the file: the operator's abort is told, as information.
        alert = a11y.wait_until("the abort message", lambda: next(
            (w for w in a11y.windows(app) if w.getRoleName() == "alert"), None), timeout=30)
        assert "The transfer was aborted." in alert.name, alert.name
        shot("abort-message")
        a11y.press_nowait(a11y.find(alert, "push button", "OK"))
        a11y.gone(app, "dialog", "Progress", timeout=30)
        wait_status(win, "Aborted during large0.pdf: sent 0 of 2 files to Slow press")
        shot("status-bar-aborted")
        printer.release()
        assert printer.connections == 1, printer.connections
        assert printer.received < files[0].stat().st_size, printer.received
        assert exit_program(win, proc) == 0
    finally:
        kill(proc)
        printer.close()
    print("raw: Abort during the first of two files ended it before its end")


def main():
    with tempfile.TemporaryDirectory(prefix="quillon-e2e-") as tmp:
        work = pathlib.Path(tmp) / "folder"
        work.mkdir()
        folder_queue_case(work)
        work = pathlib.Path(tmp) / "lpd"
        work.mkdir()
        lpd_case(work)
        work = pathlib.Path(tmp) / "abort"
        work.mkdir()
        abort_case(work)


if __name__ == "__main__":
    main()
