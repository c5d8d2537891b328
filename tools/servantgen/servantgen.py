#!/usr/bin/env python3
"""Generates the module's IDL, class list and servant classes from the class
descriptions.

Usage: servantgen.py --out DIR description.toml...

The description format and its rules: description.py. Each emitter module has
emit(model) -> {path relative to DIR: text}; to generate something more, add a
module to EMITTERS. Outputs, in DIR:
    idl/KovBiz.idl                   the 46 interfaces, each declared ahead, and
                                     the enumerations (emit_idl, module_interface)
    class_list.h                     KOV_FOR_EACH_CLASS(X): X(N, Name, class_table,
                                     creatable) (emit_class_list)
    servant_factories.h              the 45 factories and KOV_FOR_EACH_FACTORY(X):
                                     X(N, factory) (emit_class_list)
    servants/<folder>_servants.h/.cc the servant classes and factories of each
                                     description file (emit_servants)
"""
import argparse
import pathlib
import sys

import description
import emit_class_list
import emit_idl
import emit_servants

EMITTERS = (emit_idl, emit_class_list, emit_servants)


def write_if_changed(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    if not path.exists() or path.read_text() != text:
        path.write_text(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("descriptions", nargs="+")
    args = parser.parse_args()
    try:
        model = description.load([pathlib.Path(p) for p in args.descriptions])
    except (description.DescriptionError, OSError, ValueError) as e:
        print(f"servantgen: {e}", file=sys.stderr)
        return 1
    out = pathlib.Path(args.out)
    for emitter in EMITTERS:
        for relative, text in emitter.emit(model).items():
            write_if_changed(out / relative, text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
