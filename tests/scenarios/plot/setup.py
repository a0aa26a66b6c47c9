"""The machine the plots run on (cadhost --root OUT): a plotter the validator refuses, then one
with three media, and a profile whose plot style table is monochrome.ctb."""
import pathlib
import sys

root = pathlib.Path(sys.argv[1])
(root / "plotters.txt").write_text(
    "# device NAME [refused|fails], then its media: media NAME WIDTH HEIGHT (mm)\n"
    "device\tOld plotter\trefused\n"
    "device\tShop plotter\n"
    "media\tISO B5\t176\t250\n"
    "media\tProduct B5\t182\t237.5\n"
    "media\tISO A4\t210\t297\n")
(root / "registry.reg").write_text(
    "REGEDIT4\n\n"
    "[HKEY_CURRENT_USER\\Software\\cadhost\\Profiles\\<<Unnamed Profile>>\\General]\n"
    "\"NewStyleSheet\"=\"monochrome.ctb\"\n")
