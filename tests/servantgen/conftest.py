# The generator's modules are imported from tools/servantgen.
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools" / "servantgen"))
