#!/usr/bin/python3
"""The Job History window, read and driven through the accessibility bus. Run inside
../shared/desktop/session:

    ../shared/desktop/session --screen 1024x768 -- /usr/bin/python3 tests/e2e/job_history.py \\
        build/release/bin [SHOTS]

A file sent from the window to a folder queue is a row of the history window, opened from the
menu; selected, its every field shows; Send Again sends it once more, and the new job appears on
top. A file that quillon-cli sends while the window is open appears without anything pressed.
Screenshots go to SHOTS (default: build/e2e-shots).
"""
import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from main_window import (MODEL, a11y, cli, exit_program, kill, menu_item, shot, start,  # noqa: E402
                         wait_status)


def rows_of(history):
    return a11y.table(a11y.find(history, "table", "Jobs"))


def wait_rows(history, count, timeout=30):
    """The table's rows once it holds count of them, every one ended."""
    def ready():
        _, rows, _ = rows_of(history)
        return rows if len(rows) == count and all(r[6] != "running" for r in rows) else None
    return a11y.wait_until(f"{count} jobs in the history", ready, timeout=timeout)


def history_case(work):
    home, out = work / "data", work / "out"
    out.mkdir()
    cli(home, "queue", "add", "Proofs", "--type", "folder", "--folder", str(out), "--model", MODEL)
    cli(home, "ticket", "add", "Proofs", "Proof", "--attach")
    pdf = work / "proof.pdf"
    pdf.write_bytes(b"%PDF-1.4 proof\n" * 200)
    proc, app, win = start(home)
    try:
        a11y.press_nowait(menu_item(win, "Print", "Send Files With Ticket..."))
        chooser = a11y.window(app, "dialog", "Print Dialog")
        a11y.set_text(a11y.find(chooser, "text", pred=a11y.labelled_by("File name:")), str(pdf))
        a11y.press_nowait(a11y.find(chooser, "push button", "Print"))
        wait_status(win, "Sent 1 of 1 file to Proofs")
        shot("history-status-link")

        a11y.press(menu_item(win, "Print", "Job History"))
        history = a11y.window(app, "dialog", "Job History")
        headers, _, _ = rows_of(history)
        assert headers == ["Id", "Started", "Queue", "Ticket", "File", "Bytes", "Result"], headers
        rows = wait_rows(history, 1)
        first = rows[0]
        assert first[2:5] == ["Proofs", "Proof", str(pdf)] and first[6] == "sent", first

        a11y.select_row(a11y.find(history, "table", "Jobs"), 0)
        details = a11y.find(history, "text", "Job details")
        a11y.wait_until("the job's details", lambda: f"file={pdf}\n" in a11y.text_of(details))
        text = a11y.text_of(details)
        for line in (f"id={first[0]}\n", "queue=Proofs\n", "kind=folder\n", "result=sent\n",
                     "origin=window\n"):
            assert line in text, (line, text)
        shot("history-selected")

        a11y.press_nowait(a11y.find(history, "push button", "Send Again"))
        rows = wait_rows(history, 2)
        assert int(rows[0][0]) > int(first[0]) and rows[1][0] == first[0], rows
        assert rows[0][4] == str(pdf) and rows[0][6] == "sent", rows[0]
        wait_status(win, "Sent 1 of 1 file to Proofs")
        # The keyboard stays with the history once the progress window is gone.
        a11y.wait_until("the history active again", lambda: "active" in a11y.states(history))

        # Another program's job shows up while the window is open.
        cli(home, "send", "Proofs", str(pdf))
        rows = wait_rows(history, 3, timeout=10)
        assert rows[0][6] == "sent", rows[0]
        shot("history-three-jobs")
        a11y.press(a11y.find(history, "push button", "Close"))
        a11y.gone(app, "dialog", "Job History")
        assert exit_program(win, proc) == 0
    finally:
        kill(proc)
    print("job history: a sent job is listed, sent again from the window, and another "
          "program's job appears")


def main():
    with tempfile.TemporaryDirectory(prefix="quillon-e2e-history-") as tmp:
        work = pathlib.Path(tmp) / "history_case"
        work.mkdir()
        history_case(work)


if __name__ == "__main__":
    main()
