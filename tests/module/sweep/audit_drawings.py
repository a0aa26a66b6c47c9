"""The drawings the sweep saved must read and audit without errors in ezdxf.

  audit_drawings.py FILE.dxf ...

Exit status 0 when every file is clean; otherwise each bad file is printed and the status is 1.
"""
import sys

import ezdxf


def problems(path):
    try:
        doc = ezdxf.readfile(path)
    except Exception as e:  # a file ezdxf cannot even read
        return f"not readable: {e}"
    auditor = doc.audit()
    if auditor.has_errors:
        return "audit errors: " + "; ".join(str(x.message) for x in auditor.errors)
    return None


def main(paths):
    bad = 0
    for path in paths:
        why = problems(path)
        if why:
            print(f"{path}: {why}")
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
