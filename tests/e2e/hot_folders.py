#!/usr/bin/python3
"""The Hot Folders dialog, driven through the accessibility bus. Run inside
../shared/desktop/session:

    ../shared/desktop/session -- /usr/bin/python3 tests/e2e/hot_folders.py build/release/bin [SHOTS]

A hot folder added in the window's dialog is listed as not watched, and a file dropped into it
is sent by `quillon-cli watch --once` to the folder queue it names. With "Run hot folders while
this window is open" checked in Options, the window itself sends the next dropped file, and its
own watcher shows in the dialog; at the exit its processing folder goes.
"""
import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from main_window import MODEL, a11y, cli, exit_program, kill, menu_item, shot, start  # noqa: E402


def hot_folder_case(work):
    home, out, hot = work / "data", work / "out", work / "hot"
    out.mkdir()
    hot.mkdir()
    cli(home, "queue", "add", "Proofs", "--type", "folder", "--folder", str(out), "--model", MODEL)
    cli(home, "ticket", "add", "Proofs", "Proof", "--attach")
    proc, app, win = start(home)
    try:
        a11y.press_nowait(menu_item(win, "Tools", "Hot Folders..."))
        dialog = a11y.window(app, "dialog", "Hot Folders")
        a11y.press_nowait(a11y.find(dialog, "push button", "Add..."))
        form = a11y.window(app, "dialog", "Add Hot Folder")
        a11y.set_text(a11y.find(form, "text", "Name:"), "Web shop")
        a11y.set_text(a11y.find(form, "text", "Folder:"), str(hot))
        shot("hot-folder-form")
        a11y.press_nowait(a11y.find(form, "push button", "OK"))
        a11y.gone(app, "dialog", "Add Hot Folder")

        def listed():
            _, rows, _ = a11y.table(a11y.find(dialog, "table", "Hot folders"))
            return rows if rows else None
        rows = a11y.wait_until("the hot folder listed", listed)
        assert rows[0][:2] == ["Web shop", "not watched"] and rows[0][4] == str(hot), rows
        shot("hot-folders")
        a11y.press(a11y.find(dialog, "push button", "Close"))
        a11y.gone(app, "dialog", "Hot Folders")

        (hot / "drop.pdf").write_bytes(b"%PDF-1.4 drop\n" * 100)
        cli(home, "watch", "--once")
        sent = [f.name for f in out.iterdir()]
        assert len(sent) == 1 and sent[0].startswith("drop"), sent
        assert (hot / "Done" / "drop.pdf").exists(), list(hot.iterdir())

        window_runs_it(app, win, hot, out)
        assert exit_program(win, proc) == 0
        assert not [p for p in hot.iterdir() if p.name.startswith(".quillon-processing")]
    finally:
        kill(proc)
    print("hot folders: a hot folder added in the window sends a dropped file, "
          "with and without quillon-cli watch")


def window_runs_it(app, win, hot, out):
    """Options runs the hot folders in the window: a dropped file is sent without watch."""
    a11y.press_nowait(menu_item(win, "Tools", "Options"))
    options = a11y.window(app, "dialog", "Settings Dialog")
    box = a11y.find(options, "check box", "Run hot folders while this window is open")
    assert "checked" not in a11y.states(box)
    a11y.click(box)
    a11y.wait_until("the box checked", lambda: "checked" in a11y.states(box))
    shot("options-run-hot-folders")
    a11y.press_nowait(a11y.find(options, "push button", "OK"))
    a11y.gone(app, "dialog", "Settings Dialog")

    a11y.press_nowait(menu_item(win, "Tools", "Hot Folders..."))
    dialog = a11y.window(app, "dialog", "Hot Folders")

    def watching():
        _, rows, _ = a11y.table(a11y.find(dialog, "table", "Hot folders"))
        return rows if rows and rows[0][1] == "watching" else None
    a11y.wait_until("the window's watcher shown", watching)
    a11y.press(a11y.find(dialog, "push button", "Close"))
    a11y.gone(app, "dialog", "Hot Folders")

    (hot / "second.pdf").write_bytes(b"%PDF-1.4 second\n" * 100)
    a11y.wait_until("the second file sent", lambda: (hot / "Done" / "second.pdf").exists(),
                    timeout=20)
    assert len(list(out.iterdir())) == 2, list(out.iterdir())


def main():
    with tempfile.TemporaryDirectory(prefix="quillon-e2e-hot-") as tmp:
        work = pathlib.Path(tmp) / "hot_folder_case"
        work.mkdir()
        hot_folder_case(work)


if __name__ == "__main__":
    main()
