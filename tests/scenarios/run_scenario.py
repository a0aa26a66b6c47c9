#!/usr/bin/python3
"""Runs one end-to-end scenario through cadhost.

    python3 run_scenario.py CADHOST SCENARIO_DIR OUT_DIR

A scenario folder holds:
  script.lsp     the AutoLISP script (required)
  expected.txt   what cadhost must print on stdout, exactly (required)
  drawing.dxf    the drawing to open (optional)
  answers.txt    answers for prompts and message boxes (optional)
  args.txt       more cadhost options, split like a shell line; {examples}, {scenario} and
                 {out} stand for the examples folder, the scenario folder and OUT_DIR (optional)
  status.txt     the expected exit status (optional, default 0)
  setup.py       run as `/usr/bin/python3 setup.py OUT_DIR` in the scenario folder once OUT_DIR
                 is emptied, before cadhost: files and folders the run needs (optional)
  check.py       run as `/usr/bin/python3 check.py OUT_DIR/out.dxf OUT_DIR` in the scenario
                 folder after a successful run, to read the saved drawing with ezdxf (optional)

cadhost runs in OUT_DIR (emptied first) with --strict, so a strict-host fault fails the
scenario, and --timeout 120, so a script that loops fails it (exit 5) instead of hanging the
suite; it saves OUT_DIR/out.dxf and OUT_DIR/out.svg. stdout goes to OUT_DIR/actual.txt;
with KV_SCENARIO_UPDATE=1 in the environment it also replaces expected.txt.
"""
import difflib
import os
import pathlib
import shlex
import shutil
import subprocess
import sys

REPO = pathlib.Path(__file__).resolve().parents[2]


def visible(lines):
    # Line ends and trailing blanks matter in an exact comparison: show them.
    return [line.replace("\r", "\\r").replace("\t", "\\t") + "$\n" for line in lines]


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    cadhost, scenario, out = argv[1], pathlib.Path(argv[2]).resolve(), pathlib.Path(argv[3]).resolve()
    name = scenario.name
    if not (scenario / "script.lsp").is_file():
        print(f"scenario {name}: no script.lsp in {scenario}", file=sys.stderr)
        return 2
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    if (scenario / "setup.py").is_file():
        subprocess.run(["/usr/bin/python3", str(scenario / "setup.py"), str(out)], cwd=scenario, check=True,
                       timeout=300)

    places = {"examples": str(REPO / "examples"), "scenario": str(scenario), "out": str(out)}
    cmd = [str(pathlib.Path(cadhost).resolve()), "--strict", "--timeout", "120"]
    if (scenario / "drawing.dxf").is_file():
        cmd += ["--open", str(scenario / "drawing.dxf")]
    if (scenario / "answers.txt").is_file():
        cmd += ["--answers", str(scenario / "answers.txt")]
    if (scenario / "args.txt").is_file():
        text = (scenario / "args.txt").read_text()
        cmd += [arg.format(**places) for arg in shlex.split(text, comments=True)]
    cmd += [str(scenario / "script.lsp"), "--save", str(out / "out.dxf"), "--svg", str(out / "out.svg")]

    expected_status = 0
    if (scenario / "status.txt").is_file():
        expected_status = int((scenario / "status.txt").read_text().strip())

    run = subprocess.run(cmd, cwd=out, stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    actual = run.stdout.decode("utf-8", errors="replace")
    stderr = run.stderr.decode("utf-8", errors="replace")
    (out / "actual.txt").write_text(actual)
    if os.environ.get("KV_SCENARIO_UPDATE") == "1":
        (scenario / "expected.txt").write_text(actual)

    failures = []
    if run.returncode != expected_status:
        failures.append(f"exit status {run.returncode}, expected {expected_status}")
    expected = (scenario / "expected.txt").read_text() if (scenario / "expected.txt").is_file() else None
    if expected is None:
        failures.append("no expected.txt (the output is in " + str(out / "actual.txt") + ")")
    elif actual != expected:
        diff = difflib.unified_diff(visible(expected.splitlines()), visible(actual.splitlines()),
                                    fromfile=f"{name}/expected.txt", tofile="cadhost stdout")
        failures.append("stdout differs from expected.txt ('$' marks each line end):\n" + "".join(diff))

    if not failures and run.returncode == 0 and (scenario / "check.py").is_file():
        check = subprocess.run(["/usr/bin/python3", str(scenario / "check.py"), str(out / "out.dxf"), str(out)],
                               cwd=scenario, capture_output=True, timeout=300)
        if check.returncode != 0:
            failures.append("check.py failed:\n" + check.stdout.decode() + check.stderr.decode())

    if failures:
        print(f"scenario {name}: FAILED")
        print("command: " + " ".join(shlex.quote(c) for c in cmd))
        for f in failures:
            print("- " + f)
        if stderr:
            print("cadhost stderr:\n" + stderr)
        return 1
    print(f"scenario {name}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
