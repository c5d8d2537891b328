// The generator of the IDL and the servant classes: it accepts the rows later
// classes need (variant groups, fields, every IDL kind) and refuses a
// description that breaks its rules, naming the row.
//
// Each case copies the real descriptions and adds rows to the last class of
// the core's file, the amount TCantidad (type 45, class table 656).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "scratch_dir.h"

namespace {

struct Outcome {
    // pclose's status, or -1 if the generator could not be started.
    int status;
    // The generator's stdout and stderr together, in the order they were printed.
    std::string output;  // what the generator printed
    std::string directory;
    std::shared_ptr<kov::testing::ScratchDir> scratch;  // removed with the last copy
};

std::string read_file(const std::string& path) {
    // A file that cannot be read gives an empty string.
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the generator on the real descriptions plus `extra` rows for TCantidad.
Outcome generate(const std::string& extra) {
    auto scratch = std::make_shared<kov::testing::ScratchDir>("servantgen_test");
    const std::string root = scratch->path();
    std::string descriptions;
    // The four description files are written and passed in this order. Only the core's is changed.
    for (const char* folder : {"core", "documents", "accounting", "parties"}) {
        const std::string dir = root + "/" + folder;
        std::system(("mkdir -p " + dir).c_str());
        std::string text = read_file(std::string(DESCRIPTIONS_DIR) + "/" + folder + "/classes.toml");
        // Appended rows of the form [[class.attribute]] join the last [[class]] table in the file
        // under TOML's array-of-tables rule. Here that table is TCantidad.
        if (std::string(folder) == "core") text += "\n" + extra;
        std::ofstream(dir + "/classes.toml") << text;
        descriptions += " " + dir + "/classes.toml";
    }
    // Merging stderr into stdout lets the refusal tests find the error message in the output.
    const std::string command = std::string(PYTHON) + " " + SERVANTGEN + " --out " + root + "/out" +
                                descriptions + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pipe ? pclose(pipe) : -1;
    return {status, output, root + "/out", scratch};
}

// Pairs run from setter 88 upward in steps of 8, each getter 4 past its setter. The variant pairs
// 104 and 112 stand right before their discriminant at 120. Selector 136 follows the class's last
// pair, Activo at 128. Peso and Grado use field offsets and take no pair.
const char* const kEveryKind = R"(
[[class.attribute]]
name = "Etiqueta"
type = "IKovKrnCaracter"
setter = 88
getter = 92
type_getter = "KovKrnSCKovType2_get"

[[class.attribute]]
name = "Dueno"
type = "IKovBizIUsuario"
readonly = true
setter = 96
getter = 100
type_getter = "KovBizSCKovType6_get"

[[class.attribute]]
name = "Modo_Uno_Cuenta"
type = "long"
setter = 104
getter = 108
variant = { discriminant = "Modo", case = 1, case_name = "Uno", field = "Cuenta" }

[[class.attribute]]
name = "Modo_Dos_Medida"
type = "double"
setter = 112
getter = 116
variant = { discriminant = "Modo", case = 2, case_name = "Dos", field = "Medida" }

[[class.discriminant]]
name = "Modo"
setter = 120
getter = 124
selector = 136

[[class.attribute]]
name = "Activo"
type = "boolean"
setter = 128
getter = 132

[[class.attribute]]
name = "Peso"
type = "double"
field_offset = 0

[[class.attribute]]
name = "Grado"
type = "unsigned short"
field_offset = 8
)";

TEST(Servantgen, AcceptsEveryKindOfRowAndGeneratesTheirAccessors) {
    const Outcome outcome = generate(kEveryKind);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    const std::string idl = read_file(outcome.directory + "/idl/KovBiz.idl");
    for (const char* line : {"  attribute IKovKrnCaracter Etiqueta;",
                             "  readonly attribute IKovBizIUsuario Dueno;",
                             "  attribute long Modo_Uno_Cuenta;", "  attribute double Modo_Dos_Medida;",
                             "  attribute boolean Activo;", "  attribute double Peso;",
                             "  attribute unsigned short Grado;"})
        EXPECT_NE(idl.find(line), std::string::npos) << line;
    const std::string servants = read_file(outcome.directory + "/servants/core_servants.cc");
    // Each variant access carries the class table 656, its own slot, and a guard of the selector
    // 136 with its case: 1 "Uno" for Cuenta, 2 "Dos" for Medida.
    for (const char* call : {
             R"~({u"TCantidad.Cuenta()", 656, 108, {}, {656, 136, 1, u"Uno"}})~",
             R"~({u"TCantidad.Medida(%lf)", 656, 112, {}, {656, 136, 2, u"Dos"}}, valor)~",
             R"~(write<kov::protocol::Enumeration>(self_reference(), {u"TCantidad.Modo(%x)", 656, 120}, valor))~",
             R"~(read<kov::protocol::Object<IKovBizIUsuario>>(self_reference(), {u"TCantidad.Dueno()", 656, 100, kov::protocol::module_type(6), {}}))~",
             R"~(write<kov::protocol::Boolean>(self_reference(), {u"TCantidad.Activo(%x)", 656, 128, {}, {}}, valor))~",
             R"~(read_field<kov::protocol::Double>(self_reference(), {u"TCantidad.Peso()", 0}))~",
             R"~(write_field<kov::protocol::Enumeration>(self_reference(), {u"TCantidad.Grado(%x)", 8}, valor))~",
         })
        EXPECT_NE(servants.find(call), std::string::npos) << call;
    // The read-only Dueno gets a getter but no setter method in the servant class.
    EXPECT_EQ(servants.find("CKovBizTCantidad::Dueno(IKovBizIUsuario_ptr"), std::string::npos)
        << "a read-only attribute has no setter";
}

struct Refusal {
    const char* name;
    const char* rows;
    // Matched as a substring of the output, so the rest of the message may change freely.
    const char* message;  // the part of the message that names the row and the rule
};

const Refusal kRefusals[] = {
    {"GetterNotSetterPlus4", R"(
[[class.attribute]]
name = "Etiqueta"
type = "long"
setter = 88
getter = 96
)",
     "class TCantidad, attribute Etiqueta: getter +96 must be setter +88 + 4"},
    {"SetterOffThePairGrid", R"(
[[class.attribute]]
name = "Etiqueta"
type = "long"
setter = 90
getter = 94
)",
     "class TCantidad, attribute Etiqueta: setter +90 is not a pair slot"},
    {"GroupNotFollowedByItsDiscriminant", R"(
[[class.attribute]]
name = "Modo_Uno_Cuenta"
type = "long"
setter = 88
getter = 92
variant = { discriminant = "Modo", case = 1, case_name = "Uno", field = "Cuenta" }

[[class.attribute]]
name = "Otro"
type = "long"
setter = 96
getter = 100

[[class.discriminant]]
name = "Modo"
setter = 104
getter = 108
selector = 112
)",
     "class TCantidad, discriminant Modo: the group's pairs [88] must stand right before"},
    {"SelectorNotAfterTheLastPair", R"(
[[class.attribute]]
name = "Modo_Uno_Cuenta"
type = "long"
setter = 88
getter = 92
variant = { discriminant = "Modo", case = 1, case_name = "Uno", field = "Cuenta" }

[[class.discriminant]]
name = "Modo"
setter = 96
getter = 100
selector = 112
)",
     "class TCantidad, discriminant Modo: selector +112 must follow the class's last pair +96"},
    {"VariantNamedOtherwise", R"(
[[class.attribute]]
name = "Cuenta"
type = "long"
setter = 88
getter = 92
variant = { discriminant = "Modo", case = 1, case_name = "Uno", field = "Cuenta" }

[[class.discriminant]]
name = "Modo"
setter = 96
getter = 100
selector = 104
)",
     "class TCantidad, attribute Cuenta: a variant attribute is named Modo_Uno_Cuenta"},
    {"ObjectWithoutTypeGetter", R"(
[[class.attribute]]
name = "Etiqueta"
type = "IKovKrnCaracter"
setter = 88
getter = 92
)",
     "class TCantidad, attribute Etiqueta: an object attribute needs its type_getter"},
    {"TypeGetterOfAnotherType", R"(
[[class.attribute]]
name = "Etiqueta"
type = "IKovKrnCaracter"
setter = 88
getter = 92
type_getter = "KovKrnSCKovType3_get"
)",
     "class TCantidad, attribute Etiqueta: type_getter KovKrnSCKovType3_get does not give "
     "IKovKrnCaracter"},
    {"UnknownType", R"(
[[class.attribute]]
name = "Etiqueta"
type = "string"
setter = 88
getter = 92
)",
     "class TCantidad, attribute Etiqueta: unknown type 'string'"},
    {"PairUsedTwice", R"(
[[class.attribute]]
name = "Uno"
type = "long"
setter = 88
getter = 92

[[class.attribute]]
name = "Dos"
type = "long"
setter = 88
getter = 92
)",
     "class TCantidad, attribute Dos: pair +88 is already Uno"},
    {"UnknownKey", R"(
[[class.attribute]]
name = "Uno"
type = "long"
setter_slot = 88
)",
     "class TCantidad, attribute Uno: unknown key(s) setter_slot"},
    {"FieldOfAnObject", R"(
[[class.attribute]]
name = "Uno"
type = "IKovKrnCaracter"
field_offset = 0
type_getter = "KovKrnSCKovType2_get"
)",
     "class TCantidad, attribute Uno: the kernel's field access serves only"},
    {"NamesDifferingByCaseAlone", R"(
[[class.attribute]]
name = "objetkov"
type = "long"
setter = 88
getter = 92
)",
     "class TCantidad, attribute objetkov: objetkov clashes with ObjetKov"},
};

class ServantgenRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(ServantgenRefuses, NamingTheRow) {
    const Outcome outcome = generate(GetParam().rows);
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.output.find(GetParam().message), std::string::npos) << outcome.output;
    // The message must also name the file that holds the bad row.
    EXPECT_NE(outcome.output.find("core/classes.toml"), std::string::npos) << outcome.output;
}

INSTANTIATE_TEST_SUITE_P(Rows, ServantgenRefuses, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Servantgen, RefusesAnAncestorListThatSkipsTheAncestorsOwnAncestors) {
    // IContrato is given IDocumento as its first ancestor, but IDocumento
    // descends from IObjetoNegocio.
    const kov::testing::ScratchDir scratch("servantgen_ancestors");
    const std::string root = scratch.path();
    std::string descriptions;
    for (const char* folder : {"core", "documents", "accounting", "parties"}) {
        const std::string dir = root + "/" + folder;
        std::system(("mkdir -p " + dir).c_str());
        std::string text = read_file(std::string(DESCRIPTIONS_DIR) + "/" + folder + "/classes.toml");
        if (std::string(folder) == "documents") {
            const std::string contract = "name = \"IContrato\"";
            // Finds the "ancestors" key after IContrato's name and replaces the rest of that line
            // with a list that leaves out IObjetoNegocio.
            const size_t at = text.find("ancestors", text.find(contract));
            text.replace(at, text.find('\n', at) - at, "ancestors = [\"IDocumento\"]");
        }
        std::ofstream(dir + "/classes.toml") << text;
        descriptions += " " + dir + "/classes.toml";
    }
    FILE* pipe = popen((std::string(PYTHON) + " " + SERVANTGEN + " --out " + root + "/out" +
                        descriptions + " 2>&1")
                           .c_str(),
                       "r");
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // A nonzero exit status means the generator refused the descriptions.
    EXPECT_NE(pclose(pipe), 0);
    EXPECT_NE(output.find("class IContrato: ancestor IDocumento descends from ['IObjetoNegocio']"),
              std::string::npos)
        << output;
}

}  // namespace
