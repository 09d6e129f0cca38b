#!/usr/bin/python3
"""What a screen reader hears in the shipped forms. Run inside ../shared/desktop/session:

    ../shared/desktop/session -- /usr/bin/python3 tests/e2e/form_names.py build/release/bin [SHOTS]

Each shipped model's form is opened with `Quillon --preview`; its fields must be read by the
label declared before them (and be labelled by it), by their caption, or by their field in words,
never by an internal name such as "Copies.edit" or "JobName". Every page is clicked and
screenshot into SHOTS (default: build/e2e-shots).
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT.parent / "shared" / "desktop"))
import a11y  # noqa: E402

BIN = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build/release/bin").resolve()
SHOTS = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else ROOT / "build/e2e-shots").resolve()

# The roles a person moves to and fills in; their names must be words.
FIELD_ROLES = {"text", "password text", "check box", "push button", "radio button", "table"}
INTERNAL = re.compile(r"\.|[a-z][A-Z]")

# Per model and version: (role, accessible name, label it is labelled by, or None).
CASES = {
    ("Nimbar 9", "4.0"): [
        ("text", "Job name", "Job name"),
        ("password text", "PIN", "PIN"),
        ("text", "Copies", "Copies"),
        ("text", "Priority (0-99)", "Priority (0-99)"),
        ("combo box", None, "Emulation"),
        ("combo box", None, "Output tray"),
        ("label", "Last file sent", "Last file sent"),
        ("check box", "Landscape", None),
    ],
    ("Tessel 2", "1.0"): [
        ("text", "Job name", "Job name"),
        ("text", "Copies", "Copies"),
        ("combo box", None, "Input tray"),
        ("label", "Last file sent", "Last file sent"),
    ],
}


def shot(name):
    SHOTS.mkdir(parents=True, exist_ok=True)
    time.sleep(0.3)  # let the window paint
    subprocess.run(["/usr/bin/import", "-window", "root", str(SHOTS / f"{name}.png")], check=True)


def check_form(home, model, version, cases):
    env = dict(os.environ, XDG_DATA_HOME=str(home))
    proc = subprocess.Popen([str(BIN / "Quillon"), "--preview", str(BIN / "Models" / f"{model}.xml"),
                             "--model-version", version], env=env)
    try:
        app = a11y.app_of(proc.pid)
        win = a11y.window(app, "filler", f"{model} — preview")
        editor = a11y.find(win, "filler", "Ticket editor")
        for role, name, label in cases:
            pred = a11y.labelled_by(label) if label else None
            found = a11y.find(editor, role, name, pred=pred)
            assert found is not None, (role, name, label)
        for role in FIELD_ROLES:
            for acc in a11y.find_all(editor, role):
                assert acc.name and not INTERNAL.search(acc.name), (model, role, acc.name)
        pages = a11y.find_all(a11y.find(editor, "list", "Pages"), "list item")
        for page in pages:
            a11y.click(page)
            a11y.wait_until(f"page {page.name!r}", lambda: "showing" in a11y.states(
                a11y.find(editor, "filler", page.name)))
            shot(f"form-{model.replace(' ', '_')}-{page.name.replace(' ', '_')}")
    finally:
        proc.terminate()
        proc.wait(timeout=20)
    print(f"{model} {version}: fields are read by their labels, captions or fields in words")


def main():
    with tempfile.TemporaryDirectory(prefix="quillon-e2e-") as tmp:
        for (model, version), cases in CASES.items():
            check_form(pathlib.Path(tmp), model, version, cases)


if __name__ == "__main__":
    main()
