"""The module interface IKovBiz, which the module servant CKovBiz serves."""


def generate_module_interface(model):
    """IKovBiz: ObjetKov, one class attribute per class, one creation
    operation per creatable class, then KovBiz()."""
    classes = model.classes
    lines = ["interface IKovBiz {", "  readonly attribute unsigned long long ObjetKov;"]
    lines += [f"  readonly attribute IKovKrnTipo {c.name};" for c in classes]
    lines += [f"  {c.interface} {c.name}1();" for c in classes if c.creatable]
    lines += ["  IKovKrnModulo KovBiz();", "};"]
    return lines
