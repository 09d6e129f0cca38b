#!/usr/bin/python3
"""End-to-end runs of the help window and of closing with unsaved work, on a real (virtual)
desktop through the accessibility bus. Run inside ../shared/desktop/session:

    ../shared/desktop/session -- /usr/bin/python3 tests/e2e/help_and_close.py build/release/bin [SHOTS]

1. Help > Main Help opens the help window inside the program; its text is read, a link inside
   the page and then a link to a printer model's help page are clicked, and Back returns.
2. A changed ticket value, then the window's close button (WM_DELETE_WINDOW, as a window manager
   sends it): Esc to the question keeps the window and the change, and nothing is saved; closing
   again with Yes saves the ticket.
Screenshots go to SHOTS (default: build/e2e-shots).
"""
import ctypes
import pathlib
import subprocess
import sys
import tempfile
import time

import main_window as mw  # the program's paths, start/stop and the queue list writer

a11y = mw.a11y
import pyatspi  # noqa: E402  (Debian's, found through a11y's interpreter)


def click_text(acc, phrase):
    """A real click on the first occurrence of phrase in a text widget (a link, say)."""
    offset = a11y.text_of(acc).index(phrase) + 1
    x, y, w, h = acc.queryText().getCharacterExtents(offset, pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(x + w // 2, y + h // 2, pyatspi.MOUSE_B1C)


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]  # XEvent is 24 longs


def close_window(pid, title):
    """Asks the program's window to close as a window manager's close button does."""
    xid = int(subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name",
                              f"^{title}$"], check=True, capture_output=True,
                             text=True).stdout.split()[0])
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    event = _ClientMessage(type=33, window=xid, format=32,  # ClientMessage
                           message_type=x11.XInternAtom(display, b"WM_PROTOCOLS", 0))
    event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, xid, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def question(app, text):
    alert = a11y.wait_until(f"the question {text!r}", lambda: next(
        (w for w in a11y.windows(app) if w.getRoleName() == "alert" and text in w.name), None))
    return alert


def answered(app, alert):
    a11y.wait_until("the question to go", lambda: alert not in a11y.windows(app))


def help_case(work):
    home = work / "data"
    mw.write_queue_list(home, mw.queue_record(
        "Proofs", 1, 9100, "", 0x7F000001, mw.MODEL, mw.VERSION, "", ""))
    proc, app, win = mw.start(home)
    try:
        a11y.press_nowait(mw.menu_item(win, "Help", "Main Help"))
        viewer = a11y.window(app, "dialog", "Quillon Help")
        body = a11y.find(viewer, "label", "Help text")
        assert "Quillon sends PDF and TIFF files" in a11y.text_of(body), a11y.text_of(body)[:200]
        mw.shot("help-window")
        back = a11y.find(viewer, "push button", "Back")
        assert "sensitive" not in a11y.states(back)
        click_text(body, "Printer models")  # the contents line: a link inside the page
        a11y.wait_until("Back after the anchor", lambda: "sensitive" in a11y.states(back))
        click_text(body, "Tessel 2 job tickets")
        model = a11y.window(app, "dialog", "Tessel 2 job tickets")
        text = a11y.text_of(a11y.find(model, "label", "Help text"))
        assert "The Tessel 2 prints in greyscale." in text, text[:200]
        mw.shot("help-window-model")
        a11y.press(a11y.find(model, "push button", "Back"))
        a11y.window(app, "dialog", "Quillon Help")
        a11y.press(a11y.find(viewer, "push button", "Close"))
        a11y.gone(app, "dialog", "Quillon Help")
        assert mw.exit_program(win, proc) == 0
    finally:
        mw.kill(proc)
    print("help: the help window showed the main help, followed its links and went back")


def close_case(work):
    home = work / "data"
    mw.write_queue_list(home, mw.queue_record(
        "Proofs", 1, 9100, "", 0x7F000001, mw.MODEL, mw.VERSION, "", ""))
    proc, app, win = mw.start(home)
    try:
        a11y.press_nowait(mw.menu_item(win, "Tickets", "Add"))
        dialog = a11y.window(app, "dialog", "Job Ticket Description")
        a11y.set_text(a11y.find(dialog, "text", "Name"), "Proof")
        a11y.press_nowait(a11y.find(dialog, "push button", "OK"))
        a11y.gone(app, "dialog", "Job Ticket Description")
        ticket = next((mw.user_folder(home) / "JobTickets").rglob("Proof.jt2"))
        saved = ticket.read_bytes()

        duplex = a11y.find(win, "check box", "Print on both sides")
        before = "checked" in a11y.states(duplex)
        a11y.click(duplex)
        a11y.wait_until("the box to change", lambda: ("checked" in a11y.states(duplex)) != before)

        close_window(proc.pid, "Quillon")
        alert = question(app, "The current job ticket has changed.")
        mw.shot("close-question")
        assert a11y.find(alert, "push button", "Cancel"), a11y.dump(alert)
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        answered(app, alert)
        time.sleep(0.5)  # a window that was going to close would be gone by now
        assert proc.poll() is None, "the program ended"
        others = [w.name for w in a11y.windows(app) if w.getRoleName() == "alert"]
        assert not others, f"the close went on to {others}"
        win = a11y.window(app, "frame", "Quillon")
        duplex = a11y.find(win, "check box", "Print on both sides")
        assert ("checked" in a11y.states(duplex)) != before, "the change was lost"
        assert ticket.read_bytes() == saved, "the ticket was saved"
        mw.shot("close-cancelled")

        # The change is still pending: closing again asks again, and Yes saves it.
        close_window(proc.pid, "Quillon")
        alert = question(app, "The current job ticket has changed.")
        a11y.press_nowait(a11y.find(alert, "push button", "Yes"))
        answered(app, alert)
        alert = question(app, "The Queue list has changed !")
        a11y.press_nowait(a11y.find(alert, "push button", "No"))
        assert proc.wait(timeout=20) == 0
        assert ticket.read_bytes() != saved, "the ticket was not saved"
    finally:
        mw.kill(proc)
    print("close: Esc to the changed ticket's question kept the window and the change")


def main():
    with tempfile.TemporaryDirectory(prefix="quillon-e2e-") as tmp:
        for case in (help_case, close_case):
            work = pathlib.Path(tmp) / case.__name__
            work.mkdir()
            case(work)


if __name__ == "__main__":
    main()
