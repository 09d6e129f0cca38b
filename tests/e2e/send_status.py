#!/usr/bin/python3
"""The main window's status bar after a send, read through the accessibility bus. Run inside
../shared/desktop/session:

    ../shared/desktop/session -- /usr/bin/python3 tests/e2e/send_status.py build/release/bin [SHOTS]

1. A folder queue and its ticket made with quillon-cli: a PDF and a text file sent with the
   ticket; the text file is listed with its reason, and the status bar says one of two files went.
   A second send where nothing is chosen says "Nothing was sent".
(Abort told as information, with the file it stopped during in the status bar, is part of
main_window.py's printer that holds the data.)
Screenshots go to SHOTS (default: build/e2e-shots).
"""
import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from main_window import (MODEL, a11y, cli, exit_program, kill, menu_item, shot, start,  # noqa: E402
                         status_text, wait_status)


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


def main():
    with tempfile.TemporaryDirectory(prefix="quillon-e2e-status-") as tmp:
        for case in (folder_case,):
            work = pathlib.Path(tmp) / case.__name__
            work.mkdir()
            case(work)


if __name__ == "__main__":
    main()
