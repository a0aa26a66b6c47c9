#!/usr/bin/python3
"""Makes the machine root the openfile scenario searches: drive C: with the drawing's folder
C:\\A\\B, drawings in it and below it, one elsewhere on the drive, a text file, and a link from
inside the tree back to an ancestor, which the walk must not follow.

    setup.py OUT_DIR
"""
import os
import pathlib
import sys

import ezdxf


def drawing(path, size):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (size, 0), (size, size / 2), (0, size / 2)], close=True)
    msp.add_circle((size / 2, size / 4), size / 8)
    path.parent.mkdir(parents=True, exist_ok=True)
    doc.saveas(path)


def main(argv):
    c = pathlib.Path(argv[1]) / "drives" / "C"
    drawing(c / "A" / "B" / "plate.dxf", 40)
    drawing(c / "A" / "B" / "die.dxf", 60)
    drawing(c / "A" / "B" / "punch" / "p1.dxf", 10)
    drawing(c / "A" / "other.dxf", 20)
    drawing(c / "top.dxf", 30)
    (c / "A" / "B" / "notes.txt").write_text("not a drawing\n")
    os.symlink(c / "A", c / "A" / "B" / "back-to-A", target_is_directory=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
