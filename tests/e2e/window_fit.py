#!/usr/bin/python3
"""The main window on a small screen, and files dropped on it. Run inside
../shared/desktop/session --screen 1024x768:

    ../shared/desktop/session --screen 1024x768 -- /usr/bin/python3 tests/e2e/window_fit.py \\
        build/release/bin SHOTS build/release/bin/e2e_drag_source

1. A first start on 1024x768, with a quarter larger fonts too: the whole window is on the screen.
2. Made smaller with a real resize: the lists and the form stay, and the form, larger than its
   area now, scrolls: moving its scroll bar moves its fields.
3. Two files dragged from another program and dropped on the window are sent with the queue's
   ticket, and the status bar says so.
Screenshots go to SHOTS (default: build/e2e-shots).
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from main_window import MODEL, a11y, cli, exit_program, kill, shot, wait_status  # noqa: E402

DRAG_SOURCE = pathlib.Path(sys.argv[3]) if len(sys.argv) > 3 else None
BIN = pathlib.Path(sys.argv[1]).resolve()


def start(home, **env):
    proc = subprocess.Popen([str(BIN / "Quillon")], env=dict(os.environ, XDG_DATA_HOME=str(home),
                                                             **env))
    app = a11y.app_of(proc.pid)
    return proc, app, a11y.window(app, "frame", "Quillon")


def named(root, name):
    """The widget of root with this accessible name, whatever its role."""
    acc = a11y.pyatspi.findDescendant(root, lambda a: a is not None and a.name == name)
    if acc is None:
        raise a11y.NotFound(f"nothing named {name!r}")
    return acc


def screen_size():
    out = subprocess.run(["xdotool", "getdisplaygeometry"], check=True, capture_output=True,
                         text=True).stdout.split()
    return int(out[0]), int(out[1])


def on_screen(acc):
    x, y, w, h = a11y.extents(acc)
    sw, sh = screen_size()
    return x >= 0 and y >= 0 and x + w <= sw and y + h <= sh


def window_id(pid, title):
    out = a11y.wait_until(f"the X window {title!r}", lambda: subprocess.run(
        ["xdotool", "search", "--all", "--pid", str(pid), "--name", f"^{title}$"],
        capture_output=True, text=True).stdout.split())
    return out[0]


def make_queue(work):
    home, out = work / "data", work / "out"
    out.mkdir()
    cli(home, "queue", "add", "Proofs", "--type", "folder", "--folder", str(out), "--model", MODEL)
    cli(home, "ticket", "add", "Proofs", "Proof", "--attach")
    return home, out


def fit_case(work):
    home, _ = make_queue(work)
    for fonts, env in (("", {}), ("-large-fonts", {"QT_FONT_DPI": "120"})):
        proc, app, win = start(home, **env)
        try:
            for name in ("Print queues", "Job tickets", "Job ticket form"):
                part = named(win, name)
                assert on_screen(part), (name, a11y.extents(part))
            assert on_screen(win), a11y.extents(win)
            shot("window-1024x768" + fonts)
            assert exit_program(win, proc) == 0
        finally:
            kill(proc)
        # The next start opens where this one closed: begin each from the first start's state.
        (home / "Quillon" / "Generic" / "Ferrule.ini").unlink()
    print("1024x768: the whole window is on the screen, also with larger fonts")


def resize_case(work):
    home, _ = make_queue(work)
    proc, app, win = start(home)
    try:
        subprocess.run(["xdotool", "windowsize", window_id(proc.pid, "Quillon"), "720", "460"],
                       check=True)
        a11y.wait_until("the smaller window", lambda: a11y.extents(win)[2] == 720)
        form = named(win, "Job ticket form")
        bars = [b for b in a11y.find_all(form, "scroll bar") if "showing" in a11y.states(b)]
        assert bars, "the form has no scroll bar in a smaller window"
        field = a11y.find(win, "text", "Job name")
        before = a11y.extents(field)
        horizontal = max(bars, key=lambda b: a11y.extents(b)[2])
        value = horizontal.queryValue()
        value.currentValue = value.maximumValue
        a11y.wait_until("the form to scroll", lambda: a11y.extents(field)[0] < before[0])
        for name in ("Print queues", "Job tickets"):
            assert on_screen(named(win, name)), name
        shot("window-resized-form-scrolled")
        assert exit_program(win, proc) == 0
    finally:
        kill(proc)
    saved = (home / "Quillon" / "Generic" / "Ferrule.ini").read_text()
    assert "Width=720\n" in saved and "Height=460\n" in saved, saved
    print("resized: the form scrolls and the size is kept")


def drag(source_pid, target):
    """Carries a drag from the middle of the drag source's window to the middle of target with
    the real mouse."""
    wid = window_id(source_pid, "Drag source")
    shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], check=True,
                           capture_output=True, text=True).stdout
    g = dict(line.split("=") for line in shell.split())
    sx, sy = int(g["X"]) + int(g["WIDTH"]) // 2, int(g["Y"]) + int(g["HEIGHT"]) // 2
    x, y, w, h = a11y.extents(target)
    tx, ty = x + w // 2, y + h // 2
    subprocess.run(["xdotool", "mousemove", str(sx), str(sy), "mousedown", "1"], check=True)
    for step in range(1, 21):  # the drag follows the pointer as a hand would move it
        x, y = sx + (tx - sx) * step // 20, sy + (ty - sy) * step // 20
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)
        time.sleep(0.03)
    time.sleep(0.3)
    subprocess.run(["xdotool", "mouseup", "1"], check=True)


def drop_case(work):
    home, out = make_queue(work)
    files = [work / "a.pdf", work / "b.pdf"]
    for f in files:
        f.write_bytes(b"%PDF-1.4 " + f.name.encode() + b"\n" * 50)
    proc, app, win = start(home)
    source = subprocess.Popen([str(DRAG_SOURCE), *map(str, files)], stdout=subprocess.PIPE,
                              text=True)
    try:
        drag(source.pid, named(win, "Print queues"))
        wait_status(win, "Sent 2 of 2 files to Proofs")
        shot("dropped-files-sent")
        written = sorted(p.read_bytes() for p in out.iterdir())
        assert len(written) == 2, written
        for f in files:
            assert any(f.read_bytes() in w for w in written), f
        assert exit_program(win, proc) == 0
    finally:
        kill(proc)
        kill(source)
    print("drop: two files dragged onto the window were sent with the ticket")


def main():
    with tempfile.TemporaryDirectory(prefix="quillon-e2e-fit-") as tmp:
        for case in (fit_case, resize_case, drop_case):
            work = pathlib.Path(tmp) / case.__name__
            work.mkdir()
            case(work)


if __name__ == "__main__":
    main()
