#!/usr/bin/env python3
"""Generates the module's IDL and class list from the class descriptions.

Usage: servantgen.py --out DIR description.toml...

Each description file holds [[class]] tables:
    name          business class name ("IContrato")
    type_number   1..45, the class's place in the registry
    class_table   byte offset of the class's table in the business module's table
    creatable     whether the module servant has a creation operation for it

Outputs, in DIR:
    idl/KovBiz.idl   the 46 interfaces, each forward-declared first
    class_list.h     KOV_FOR_EACH_CLASS(X): X(N, Name, class_table, creatable)
"""
import argparse
import pathlib
import sys
import tomllib

CLASS_COUNT = 45


class DescriptionError(Exception):
    pass


def load_classes(paths):
    classes = []
    for path in paths:
        with open(path, "rb") as f:
            data = tomllib.load(f)
        for row in data.get("class", []):
            for key in ("name", "type_number", "class_table", "creatable"):
                if key not in row:
                    raise DescriptionError(f"{path}: class {row.get('name', '?')}: missing '{key}'")
            row["source"] = str(path)
            classes.append(row)
    classes.sort(key=lambda c: c["type_number"])
    numbers = [c["type_number"] for c in classes]
    if numbers != list(range(1, CLASS_COUNT + 1)):
        raise DescriptionError(f"type numbers must be exactly 1..{CLASS_COUNT}, got {numbers}")
    names = [c["name"] for c in classes]
    if len(set(names)) != len(names):
        raise DescriptionError("a class name is described twice")
    return classes


def interface_name(class_name):
    return "IKovBiz" + class_name


def generate_idl(classes):
    lines = [
        "// Generated from the class descriptions: do not edit.",
        "#ifndef KOVBIZ_IDL",
        "#define KOVBIZ_IDL",
        "",
        '#include "KovKrn.idl"',
        "",
        "interface IKovBiz;",
    ]
    lines += [f"interface {interface_name(c['name'])};" for c in classes]
    lines.append("")
    for c in classes:
        lines.append(f"interface {interface_name(c['name'])} {{")
        lines.append("};")
        lines.append("")
    lines += generate_module_interface(classes)
    lines.append("")
    lines.append("#endif")
    return "\n".join(lines) + "\n"


def generate_module_interface(classes):
    """IKovBiz: ObjetKov, one class attribute per class, one creation
    operation per creatable class, then KovBiz()."""
    lines = ["interface IKovBiz {", "  readonly attribute unsigned long long ObjetKov;"]
    lines += [f"  readonly attribute IKovKrnTipo {c['name']};" for c in classes]
    lines += [f"  {interface_name(c['name'])} {c['name']}1();" for c in classes if c["creatable"]]
    lines += ["  IKovKrnModulo KovBiz();", "};"]
    return lines


def generate_class_list(classes):
    lines = [
        "// Generated from the class descriptions: do not edit.",
        "// X(type number, business class name, class-table offset, creatable)",
        "#define KOV_FOR_EACH_CLASS(X) \\",
    ]
    for c in classes:
        creatable = 1 if c["creatable"] else 0
        lines.append(f"    X({c['type_number']}, {c['name']}, {c['class_table']}, {creatable}) \\")
    lines.append("")
    return "\n".join(lines) + "\n"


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
        classes = load_classes(args.descriptions)
    except DescriptionError as e:
        print(f"servantgen: {e}", file=sys.stderr)
        return 1
    out = pathlib.Path(args.out)
    write_if_changed(out / "idl" / "KovBiz.idl", generate_idl(classes))
    write_if_changed(out / "class_list.h", generate_class_list(classes))
    return 0


if __name__ == "__main__":
    sys.exit(main())
