#!/usr/bin/python3
"""The main window's status bar after a send, read through the accessibility bus. Run inside
../shared/desktop/session:

    ../shared/desktop/session -- /usr/bin/python3 tests/e2e/send_status.py build/release/bin [SHOTS]

1. A folder queue and its ticket made with quillon-cli: a PDF and a text file sent with the
   ticket; the text file is listed with its reason, and the status bar says one of two files went.
   A second send where nothing is chosen says "Nothing was sent".
2. A raw TCP printer on loopback that holds the data: the progress window (title, file of files,
   bytes, rate) is screenshot, Abort is told as information, and the status bar names the file
   it stopped during.
Screenshots go to SHOTS (default: build/e2e-shots).
"""
import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from main_window import (MODEL, VERSION, HoldingPrinter, a11y, choose_without_ticket, cli,  # noqa: E402
                         exit_program, kill, large_files, menu_item, queue_record, shot, start,
                         write_queue_list)


def status_text(win):
    """The status bar's report of the last send (the label's description carries its text)."""
    bar = a11y.find(win, "status bar", "Status")
    return a11y.find(bar, "label", "Last send").description


def wait_status(win, text, timeout=30):
    a11y.wait_until(f"status {text!r}", lambda: status_text(win) == text, timeout=timeout)


def message_box(app):
    return a11y.wait_until("a message box", lambda: next(
        (w for w in a11y.windows(app) if w.getRoleName() == "alert"), None), timeout=30)


def folder_case(work):
    home, out = work / "data", work / "out"
    out.mkdir()
    cli(home, "queue", "add", "Proofs", "--type", "folder", "--folder", str(out), "--model", MODEL)
    cli(home, "ticket", "add", "Proofs", "Proof", "--attach")
    pdf, text = work / "a.pdf", work / "notes.txt"
    pdf.write_bytes(b"%PDF-1.4 proof\n" * 100)
    text.write_bytes(b"not a pdf\n")
    proc, app, win = start(home)
    try:
        assert status_text(win) == "", status_text(win)
        a11y.press_nowait(menu_item(win, "Print", "Send Files With Ticket..."))
        chooser = a11y.window(app, "dialog", "Print Dialog")
        name = a11y.find(chooser, "text", pred=a11y.labelled_by("File name:"))
        a11y.set_text(name, f'"{pdf}" "{text}"')
        a11y.press_nowait(a11y.find(chooser, "push button", "Print"))
        refused = a11y.window(app, "dialog", "Files not processed", timeout=30)
        listed = a11y.text_of(a11y.find(refused, "text", "Files not processed"))
        assert f"{text} \u2014 Not a file of the ticket's emulation (PDF)\n" in listed, listed
        shot("status-not-processed")
        a11y.press_nowait(a11y.find(refused, "push button", "OK"))
        a11y.gone(app, "dialog", "Files not processed")
        wait_status(win, "Sent 1 of 2 files to Proofs; 1 file not processed")
        shot("status-bar-sent")
        assert len(list(out.iterdir())) == 1

        # The chooser closed without a file: the last send's words do not stay.
        a11y.press_nowait(menu_item(win, "Print", "Send Files Without Ticket..."))
        chooser = a11y.window(app, "dialog", "Print Dialog")
        a11y.press_nowait(a11y.find(chooser, "push button", "Cancel"))
        wait_status(win, "Nothing was sent")
        assert exit_program(win, proc) == 0
    finally:
        kill(proc)
    print("folder queue: the status bar says one of two files went, and then that none did")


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
        shot("status-progress-window")
        a11y.press_nowait(a11y.find(progress, "push button", "Abort"))
        alert = message_box(app)
        assert "The transfer was aborted." in alert.name, alert.name
        shot("status-abort-message")
        a11y.press_nowait(a11y.find(alert, "push button", "OK"))
        a11y.gone(app, "dialog", "Progress", timeout=30)
        wait_status(win, "Aborted during large0.pdf: sent 0 of 2 files to Slow press")
        shot("status-bar-aborted")
        printer.release()
        assert exit_program(win, proc) == 0
    finally:
        kill(proc)
        printer.close()
    print("raw: after Abort the status bar names the file it stopped during")


def main():
    with tempfile.TemporaryDirectory(prefix="quillon-e2e-status-") as tmp:
        for case in (folder_case, abort_case):
            work = pathlib.Path(tmp) / case.__name__
            work.mkdir()
            case(work)


if __name__ == "__main__":
    main()
