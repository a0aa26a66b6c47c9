#!/usr/bin/python3
"""Checks ./run: it works from any folder and says what it builds.

    python3 check_run_script.py CADHOST

`./run cadhost` would build the release tree, so here it builds nothing: a stand-in `cmake` and
`dpkg-query` come first on PATH, and KV_RELEASE_DIR points at a folder whose bin/ links to the
CADHOST given (the plug-in is found beside the real file). The stand-in cmake prints what a
build prints (FAKE_BUILD: none, progress or error) and logs how it was called. So the script's
own logic runs as it is: the caller's folder, the messages on stderr, stdout left to cadhost.
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

REPO = pathlib.Path(__file__).resolve().parents[2]
RUN = REPO / "run"
MESSAGE = "run: building cadhost and the plug-in (first time: about a minute)..."

FAKE_CMAKE = r"""#!/usr/bin/env bash
echo "$*" >> "$FAKE_LOG"
if [ "$1" != "--build" ]; then
  while [ $# -gt 0 ]; do [ "$1" = "-B" ] && { mkdir -p "$2"; touch "$2/CMakeCache.txt"; }; shift; done
  echo "-- Configuring done"
  exit 0
fi
case "${FAKE_BUILD:-none}" in
  none)
    echo "Consolidate compiler generated dependencies of target cadhostcore"
    echo "[ 97%] Built target cadhostcore"
    echo "[100%] Built target cadhost" ;;
  progress)
    echo "-- GLOB mismatch!"
    echo "[  3%] Building CXX object host/CMakeFiles/cadhostcore.dir/src/lisp/reader.cpp.o"
    echo "[ 52%] Building CXX object module/CMakeFiles/kvmodule.dir/shell/lisphandlers.cpp.o"
    echo "[ 97%] Linking CXX shared library bin/QuorvexKestrovane.so"
    echo "[100%] Built target QuorvexKestrovane" ;;
  error)
    echo "[  3%] Building CXX object host/CMakeFiles/cadhostcore.dir/src/lisp/reader.cpp.o"
    echo "/work/src/reader.cpp:12:5: error: expected ';' before '}' token" >&2
    echo "gmake[2]: *** [host/CMakeFiles/cadhostcore.dir/build.make:76: reader.cpp.o] Error 1"
    exit 2 ;;
esac
"""

FAKE_DPKG = """#!/bin/sh
printf 'install ok installed'
"""


class Sandbox:
    def __init__(self, cadhost, root):
        self.root = pathlib.Path(root)
        self.cadhost = pathlib.Path(cadhost).resolve()
        fake = self.root / "fakebin"
        fake.mkdir()
        for name, text in (("cmake", FAKE_CMAKE), ("dpkg-query", FAKE_DPKG)):
            (fake / name).write_text(text)
            (fake / name).chmod(0o755)
        self.log = self.root / "cmake.log"
        self.env = dict(os.environ, PATH=f"{fake}:{os.environ['PATH']}", FAKE_LOG=str(self.log))
        self.caller = self.root / "my folder"
        (self.caller / "scripts").mkdir(parents=True)
        shutil.copy(REPO / "examples" / "die-plate.dxf", self.caller / "plate.dxf")
        (self.caller / "scripts" / "count.lsp").write_text('(sslength (ssget "X" \'((0 . "CIRCLE"))))\n')

    def release(self, configured=True):
        """A fresh release folder whose cadhost is the real one."""
        release = pathlib.Path(tempfile.mkdtemp(dir=self.root, prefix="release-"))
        (release / "bin").mkdir()
        (release / "bin" / "cadhost").symlink_to(self.cadhost)
        if configured:
            (release / "CMakeCache.txt").touch()
        return release

    def run(self, args, release, build="none"):
        if self.log.exists():
            self.log.unlink()
        env = dict(self.env, KV_RELEASE_DIR=str(release), FAKE_BUILD=build)
        done = subprocess.run([str(RUN)] + args, cwd=self.caller, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=300)
        calls = self.log.read_text().splitlines() if self.log.exists() else []
        return done.returncode, done.stdout.decode(), done.stderr.decode(), calls


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    failures = []

    def expect(what, ok, detail=""):
        if not ok:
            failures.append(what + (":\n" + detail if detail else ""))

    with tempfile.TemporaryDirectory(prefix="kv-run-") as root:
        box = Sandbox(argv[1], root)
        caller = box.caller

        # Relative paths are the caller's: the drawing, a script in a subfolder, the outputs;
        # DWGPREFIX, the opened drawing's folder, is the caller's folder.
        release = box.release()
        args = ["cadhost", "--open", "plate.dxf", "scripts/count.lsp", "--eval", '(getvar "DWGPREFIX")',
                "--save", "copy.dxf", "--svg", "copy.svg", "--strict"]
        status, out, err, calls = box.run(args, release)
        expect("cadhost from the caller's folder exits 0", status == 0, err)
        expect("stdout is cadhost's alone", out == f'6\n"{caller}/"\n', out)
        expect("nothing built, nothing said on stderr", err == "", err)
        expect("the drawing is saved in the caller's folder",
               (caller / "copy.dxf").is_file() and (caller / "copy.svg").is_file())
        expect("the build runs in the release folder for cadhost and the plug-in",
               len(calls) == 1 and calls[0].startswith(f"--build {release} -j")
               and calls[0].endswith(" --target cadhost --target QuorvexKestrovane"), "\n".join(calls))

        # An unreadable relative drawing is looked for in the caller's folder, not the repository.
        status, out, err, _ = box.run(["cadhost", "--open", "examples/die-plate.dxf"], release)
        expect("a path that is only the repository's is not found", status == 2 and out == "", err)

        # Once something compiles: the message, the progress, and still nothing else on stdout.
        status, out, err, _ = box.run(["cadhost", "--eval", "(+ 1 2)"], release, build="progress")
        lines = err.splitlines()
        expect("a build that compiles says so first", lines[:1] == [MESSAGE], err)
        expect("the progress is shown as percentages", "run:  52%" in lines and "run: 100%" in lines, err)
        expect("cmake's own chatter is not shown", "GLOB" not in err and "Built target" not in err, err)
        expect("after the build cadhost runs", status == 0 and out == "3\n", out + err)

        # The first time the message comes before configuring, which takes a while by itself.
        fresh = box.release(configured=False)
        status, out, err, calls = box.run(["build"], fresh)
        expect("the first build is announced once, before anything else",
               err.splitlines()[:1] == [MESSAGE] and err.count(MESSAGE) == 1, err)
        expect("the first build configures the repository",
               len(calls) == 2 and calls[0].startswith(f"-S {REPO} -B {fresh} "), "\n".join(calls))

        # A failed build shows the compiler's words, says where the whole output is, and runs nothing.
        status, out, err, _ = box.run(["cadhost", "--eval", "(+ 1 2)"], release, build="error")
        expect("a failed build exits 1", status == 1, err)
        expect("a failed build shows the error", "reader.cpp:12:5: error: expected ';'" in err
               and "Error 1" in err and "run: the build failed" in err and "build.log" in err, err)
        expect("after a failed build cadhost does not run", out == "", out)

        # Bad commands and fuzz arguments are refused before anything is installed or built.
        for args in (["fuzz", "lisp", "soon"], ["fuzz", "10", "20"], ["nosuch"]):
            status, out, err, calls = box.run(args, release)
            expect(f"./run {' '.join(args)} is refused", status == 2 and calls == [] and "usage:" in out + err,
                   out + err)

    if failures:
        print("run script: FAILED")
        for f in failures:
            print("- " + f)
        return 1
    print("run script: works from any folder and reports its builds")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
