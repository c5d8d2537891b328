#!/usr/bin/env python3
"""Generates the module's IDL and every piece of class-shaped code from the
class descriptions, or explains where one operation is served.

    servantgen.py --out DIR description.toml...
    servantgen.py --explain IArticulo.Contingente_PorPeso_Dimension [description.toml...]

Without description files, --explain reads servants/*/classes.toml of this
repository. The description format: description.py; its checks: checks.py.
Outputs, in DIR (each emitter has emit(model) -> {path: text}):
    idl/KovBiz.idl                     the 46 interfaces and the enumerations
    servants/<folder>_servants.h/.cc   the servant classes and factories of
                                       each description file
    servants/module_servant.h/.cc      the module servant CKovBiz
    servants/class_registry.h/.cc      factories, type and marshaller getters
                                       and the registry's table, by type number
"""
import argparse
import pathlib
import sys

import description
import emit_idl
import emit_module_servant
import emit_registry
import emit_servants
from explain import explain

EMITTERS = (emit_idl, emit_servants, emit_module_servant, emit_registry)
REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
SUBSYSTEMS = ("core", "documents", "accounting", "parties")


def write_if_changed(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    if not path.exists() or path.read_text() != text:
        path.write_text(text)


def read_descriptions(paths):
    """The model of the description files; messages name each file relative to
    the repository when it lies inside it."""
    def shown(path):
        try:
            return str(path.resolve().relative_to(REPOSITORY))
        except ValueError:
            return str(path)

    return description.load_texts([(shown(p), p.parent.name, p.read_text()) for p in paths])


def generate(model):
    """Every output, by path relative to the output folder."""
    outputs = {}
    for emitter in EMITTERS:
        outputs.update(emitter.emit(model))
    return outputs


def main(argv=None):
    parser = argparse.ArgumentParser()
    action = parser.add_mutually_exclusive_group(required=True)
    action.add_argument("--out", help="folder the generated files go to")
    action.add_argument("--explain", metavar="CLASS.MEMBER")
    parser.add_argument("descriptions", nargs="*")
    args = parser.parse_args(argv)
    paths = [pathlib.Path(p) for p in args.descriptions] or [
        REPOSITORY / "servants" / folder / "classes.toml" for folder in SUBSYSTEMS]
    try:
        model = read_descriptions(paths)
        if args.explain:
            print("\n".join(explain(model, args.explain)))
            return 0
    except (description.DescriptionError, OSError) as e:
        print(f"servantgen: {e}", file=sys.stderr)
        return 1
    out = pathlib.Path(args.out)
    for relative, text in generate(model).items():
        write_if_changed(out / relative, text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
