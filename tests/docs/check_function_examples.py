#!/usr/bin/python3
"""Holds docs/functions.md to what cadhost does.

    python3 check_function_examples.py CADHOST

Examples: every ```lisp block of the document is an example, and the ```text block right after
it holds exactly what cadhost prints for it on stdout. Each example runs in a fresh cadhost with
--strict on examples/die-plate.dxf, or on the drawing that the last line
`<!-- drawing: examples/NAME.dxf -->` above it names, and must exit 0. With KV_DOCS_UPDATE=1 in the environment
the text blocks are rewritten with what cadhost printed (review the diff before keeping it).

Where things stand: the functions and commands described under their own "### NAME" headings
and those of the "not available yet" section are together exactly the module's, and each one
listed as not available yet still says so when called (the section goes once none is left).
"""
import difflib
import os
import pathlib
import re
import subprocess
import sys
import tempfile

REPO = pathlib.Path(__file__).resolve().parents[2]
DOC = REPO / "docs" / "functions.md"
DRAWING = REPO / "examples" / "die-plate.dxf"
NOT_YET = " is not available yet."


def blocks(lines):
    """The fenced blocks: (language, index of the opening fence, index of the closing fence)."""
    found, start, lang = [], None, None
    for i, line in enumerate(lines):
        if not line.startswith("```"):
            continue
        if start is None:
            start, lang = i, line[3:].strip()
        else:
            found.append((lang, start, i))
            start = None
    if start is not None:
        raise SystemExit(f"{DOC}:{start + 1}: a block that is never closed")
    return found


def examples(lines):
    """Each ```lisp block with the ```text block after it (None when it has none)."""
    found = blocks(lines)
    out = []
    for k, (lang, start, end) in enumerate(found):
        if lang != "lisp":
            continue
        text = None
        if k + 1 < len(found) and found[k + 1][0] == "text":
            between = lines[end + 1:found[k + 1][1]]
            if all(not line.strip() for line in between):
                text = found[k + 1]
        out.append(((start, end), text))
    return out


DRAWING_LINE = re.compile(r"^<!-- drawing: (\S+) -->$")


def drawing_at(lines, index):
    """The drawing an example at lines[index] runs on."""
    for line in reversed(lines[:index]):
        found = DRAWING_LINE.match(line.strip())
        if found:
            path = REPO / found.group(1)
            if not path.is_file():
                raise SystemExit(f"{DOC}:{index + 1}: the drawing {found.group(1)} does not exist")
            return path
    return DRAWING


def cadhost(binary, script, folder, drawing=DRAWING):
    path = pathlib.Path(folder) / "example.lsp"
    path.write_text(script)
    return subprocess.run([binary, "--strict", "--open", str(drawing), str(path)], cwd=folder,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=300)


def visible(lines):
    # Line ends and trailing blanks matter in an exact comparison: show them.
    return [line.replace("\t", "\\t") + "$\n" for line in lines]


def check_examples(binary, lines, update):
    failures, replacements = [], []
    with tempfile.TemporaryDirectory(prefix="kv-docs-") as folder:
        for (start, end), text in examples(lines):
            where = f"{DOC.name}:{start + 1}"
            run = cadhost(binary, "\n".join(lines[start + 1:end]) + "\n", folder, drawing_at(lines, start))
            actual = run.stdout.decode("utf-8", errors="replace")
            if run.returncode != 0:
                failures.append(f"{where}: cadhost exited {run.returncode}:\n"
                                + run.stderr.decode("utf-8", errors="replace"))
                continue
            if actual and not actual.endswith("\n"):
                failures.append(f"{where}: the output does not end with a line end")
                continue
            printed = actual.split("\n")[:-1]
            if update:
                replacements.append((text, end, printed))
                continue
            if text is None:
                failures.append(f"{where}: no ```text block after the example (KV_DOCS_UPDATE=1 adds it)")
                continue
            expected = lines[text[1] + 1:text[2]]
            if expected != printed:
                diff = difflib.unified_diff(visible(expected), visible(printed),
                                            fromfile=f"{where} (the document)", tofile="cadhost stdout")
                failures.append(f"{where}: cadhost prints something else ('$' marks each line end):\n"
                                + "".join(diff))
    return failures, replacements


def apply_updates(lines, replacements):
    # From the end, so that the indices of the blocks still to replace stay right.
    for text, end, printed in sorted(replacements, key=lambda r: r[1], reverse=True):
        if text is None:
            lines[end + 1:end + 1] = ["", "```text"] + printed + ["```"]
        else:
            lines[text[1] + 1:text[2]] = printed
    DOC.write_text("\n".join(lines) + "\n")


def section(lines, title):
    """The lines under the "## ..." heading that contains title, up to the next such heading."""
    out, inside = [], False
    for line in lines:
        if line.startswith("## "):
            inside = title in line.lower()
            continue
        if inside:
            out.append(line)
    return out


def check_standing(binary, lines):
    failures = []
    described = set(re.findall(r"^### (\S+)", "\n".join(lines), re.M))
    waiting = section(lines, "not available yet")
    waiting_text = "\n".join(waiting)
    pending = re.findall(r"`(tzk_\w+)`", waiting_text) + re.findall(r"`([A-Z]{2,})`", waiting_text)
    if waiting and not pending:
        return [f"{DOC.name}: its \"not available yet\" section names no function"]

    table = (REPO / "module" / "shell" / "lispfunctions.cpp").read_text()
    entry = (REPO / "module" / "shell" / "moduleentry.cpp").read_text()
    module = set(re.findall(r'\{"(tzk_\w+)",', table)) | set(re.findall(r'AddCommand\(kCommandGroup, "(\w+)"', entry))
    for name in sorted(set(pending) & described):
        failures.append(f"{name} is described and also listed as not available yet")
    for name in sorted(set(p for p in pending if pending.count(p) > 1)):
        failures.append(f"{name} is listed twice as not available yet")
    for name in sorted(module - described - set(pending)):
        failures.append(f"{name} is one of the module's, but the document does not name it")
    for name in sorted((described | set(pending)) - module):
        if name.startswith("tzk_") or name.isupper():
            failures.append(f"{name} is in the document, but the module has no such function or command")

    if not pending:
        return failures

    # One run calls each of them after a marker line, so each call's output can be told apart.
    script = []
    for name in pending:
        call = f"({name})" if name.startswith("tzk_") else f'(command "{name}")'
        script.append(f'(progn (princ "@@{name}") (princ))\n{call}')
    with tempfile.TemporaryDirectory(prefix="kv-docs-") as folder:
        run = cadhost(binary, "\n".join(script) + "\n", folder)
    if run.returncode != 0:
        return failures + [f"calling the functions not available yet: cadhost exited {run.returncode}:\n"
                           + run.stderr.decode("utf-8", errors="replace")]
    said = {}
    name = None
    for line in run.stdout.decode("utf-8", errors="replace").split("\n"):
        if line.startswith("@@"):
            name = line[2:]
            said[name] = ""
        elif name is not None:
            said[name] += line + "\n"
    for name in pending:
        if NOT_YET not in said.get(name, ""):
            failures.append(f"{name} is listed as not available yet, but calling it prints "
                            f"{said.get(name, '')!r}: describe it now")
    return failures


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    binary = str(pathlib.Path(argv[1]).resolve())
    update = os.environ.get("KV_DOCS_UPDATE") == "1"
    lines = DOC.read_text().split("\n")
    if lines and lines[-1] == "":
        lines.pop()

    failures, replacements = check_examples(binary, lines, update)
    if update and not failures:
        apply_updates(lines, replacements)
        print(f"{DOC.name}: {len(replacements)} examples written")
    failures += check_standing(binary, lines)
    if failures:
        print(f"{DOC.name}: FAILED")
        for f in failures:
            print("- " + f)
        return 1
    print(f"{DOC.name}: every example prints what the document says")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
