#!/usr/bin/python3
"""The main window's status bar after a send, read through the accessibility bus. Run inside
../shared/desktop/session:

    ../shared/desktop/session -- /usr/bin/python3 tests/e2e/send_status.py build/release/bin [SHOTS]

1. A folder queue and its ticket made with quillon-cli: a PDF and a text file sent with the
   ticket; the text file is listed with its reason, and the status bar says one of two files went.
   A second send where nothing is chosen says "Nothing was sent".
2. An IPP queue added through the queue dialog, with Test asking the printer (ipp-peer, a real
   IPP printer on loopback), and a PDF sent to it without a ticket.
(Abort told as information, with the file it stopped during in the status bar, is part of
main_window.py's printer that holds the data.)
Screenshots go to SHOTS (default: build/e2e-shots).
"""
import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import subprocess  # noqa: E402

from main_window import (MODEL, SHARED, a11y, choose, cli, choose_without_ticket,  # noqa: E402
                         exit_program, kill, menu_item, shot, start, status_text, wait_status)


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


def alert_text(app):
    """The text of the message box the window shows next, which is then closed with OK."""
    alert = a11y.wait_until("a message", lambda: next(
        (w for w in a11y.windows(app) if w.getRoleName() == "alert"), None), timeout=30)
    text = alert.name + "\n" + (alert.description or "")
    shot("ipp-" + text.split()[0].lower())
    a11y.press_nowait(a11y.find(alert, "push button", "OK"))
    return text


def ipp_case(work):
    home, peer_dir = work / "data", work / "peer"
    peer_dir.mkdir()
    peer = str(SHARED / "peers" / "ipp-peer")
    port = subprocess.run([sys.executable, "-c", "import socket; s=socket.socket(); "
                           "s.bind(('127.0.0.1',0)); print(s.getsockname()[1])"],
                          check=True, capture_output=True, text=True).stdout.strip()
    uri = subprocess.run([peer, "start", str(peer_dir), port], check=True, capture_output=True,
                         text=True).stdout.strip()
    pdf = work / "a.pdf"
    pdf.write_bytes(b"%PDF-1.4 to the printer\n" * 200)
    proc, app, win = start(home)
    try:
        a11y.press_nowait(menu_item(win, "Queues", "Add"))
        dlg = a11y.window(app, "dialog", "Queue Management Dialog")
        a11y.set_text(a11y.find(dlg, "text", "Name"), "Press")
        choose(app, dlg, "Model", MODEL)
        a11y.click(a11y.find(dlg, "radio button", "IPP"))
        a11y.wait_until("the URI field", lambda: a11y.find(dlg, "text", "Printer URI"))
        a11y.set_text(a11y.find(dlg, "text", "Printer URI"), uri)
        shot("queue-dialog-ipp")
        a11y.press_nowait(a11y.find(dlg, "push button", "Test the printer"))
        report = alert_text(app)
        assert "Make and model: " in report and "State: idle" in report, report
        assert "application/pdf" in report, report
        a11y.press_nowait(a11y.find(dlg, "push button", "OK"))
        a11y.gone(app, "dialog", "Queue Management Dialog")
        a11y.press(menu_item(win, "Queues", "Save"))

        chooser = choose_without_ticket(app, win, [pdf])
        a11y.press_nowait(a11y.find(chooser, "push button", "Print"))
        wait_status(win, "Sent 1 of 1 file to Press")
        shot("status-bar-ipp")
        jobs = subprocess.run([peer, "jobs", str(peer_dir)], check=True, capture_output=True,
                              text=True).stdout.splitlines()
        assert len(jobs) == 1, jobs
        data = pathlib.Path(jobs[0].split("\t")[2]).read_bytes()
        assert data == pdf.read_bytes(), f"{len(data)} bytes, expected {len(pdf.read_bytes())}"
        assert exit_program(win, proc) == 0
    finally:
        kill(proc)
        subprocess.run([peer, "stop", str(peer_dir)], capture_output=True)
    print("IPP queue: added through the dialog after Test, and a PDF printed on it")


def main():
    with tempfile.TemporaryDirectory(prefix="quillon-e2e-status-") as tmp:
        for case in (folder_case, ipp_case):
            work = pathlib.Path(tmp) / case.__name__
            work.mkdir()
            case(work)


if __name__ == "__main__":
    main()
