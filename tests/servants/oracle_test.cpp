// Every accessor of every class of the oracle tables, own and inherited,
// called through the ORB by its operation's name as a client's request is:
// the trace texts under the servant's own class name, the one class-table
// call at the declaring class's table and slot (after the group's selector for
// a variant), the result's type getter, and the value written read back.
// Every class's operators use its own class table.
#include <cstring>
#include <string>

#include "case_names.h"
#include "oracle_cases.h"
#include "servant_fixture.h"

namespace {

using oracle_cases::AttributeCase;

// The value a case writes and reads back, and how the stand-in logs it.
struct Value {
    CORBA::Any any;              // the argument of the setter request
    CORBA::TypeCode_ptr type;    // the getter's result type (borrowed)
    std::string logged;          // the argument as the class-table setter sees it
    std::string traced;          // the argument as the trace entry shows it
    std::string read_back;       // what the getter returns, described
};

// Turns the getter's Any into the same text as Value::read_back, so the tests compare strings.
// Each branch extracts with the type the oracle says the result has. A mismatched Any yields a
// "not a ..." text, so the expectation fails with a readable message instead of reading a wrong
// value. A reference gives "nil" or its designation, such as "ref#2".
std::string described_result(const CORBA::Any& result, oracle::Type type) {
    switch (type) {
        case oracle::Type::Reference: {
            CORBA::Object_var reference;
            if (!(result >>= CORBA::Any::to_object(reference.out()))) return "not a reference";
            return CORBA::is_nil(reference) ? "nil" : ServantTest::designated(reference.in());
        }
        case oracle::Type::UShort: {
            CORBA::UShort value = 0;
            return (result >>= value) ? std::to_string(value) : "not an unsigned short";
        }
        case oracle::Type::Boolean: {
            CORBA::Boolean value = false;
            if (!(result >>= CORBA::Any::to_boolean(value))) return "not a boolean";
            return value ? "true" : "false";
        }
        case oracle::Type::Long: {
            CORBA::Long value = 0;
            return (result >>= value) ? std::to_string(value) : "not a long";
        }
        case oracle::Type::Double: {
            CORBA::Double value = 0;
            return (result >>= value) ? standin::format_double(value) : "not a double";
        }
    }
    // Reached only for a type value outside the listed cases.
    return "?";
}

// What an accessor of the type returns after a reported failure.
std::string failure_value(oracle::Type type) {
    // UShort and Long fall through to "0". The double goes through format_double so that its text
    // matches the way described_result prints doubles.
    switch (type) {
        case oracle::Type::Reference: return "nil";
        case oracle::Type::Boolean: return "false";
        case oracle::Type::Double: return standin::format_double(0.0);
        case oracle::Type::UShort:
        case oracle::Type::Long: break;
    }
    return "0";
}

// The value the stand-in holds for a read-only attribute, as a runtime would.
void hold(standin::StoredValue& stored, oracle::Type type) {
    // These values match value_for's read_back texts: -7 for Long, 44 for UShort, 1 read back as
    // "true", object 2 as "ref#2" and -0.5 for Double. Because of this, a read-only attribute
    // meets the same check as a written one.
    const int32_t long_value = -7;
    const double real = -0.5;
    switch (type) {
        case oracle::Type::Reference: stored.object = 2; break;
        case oracle::Type::UShort: stored.bytes[0] = 44; break;
        case oracle::Type::Boolean: stored.bytes[0] = 1; break;
        // memcpy places the value's native byte pattern in the stored bytes: 4 for a 32-bit long
        // and 8 for a double.
        case oracle::Type::Long: std::memcpy(stored.bytes, &long_value, 4); break;
        case oracle::Type::Double: std::memcpy(stored.bytes, &real, 8); break;
    }
}

class OracleAttribute : public ServantTest, public ::testing::WithParamInterface<AttributeCase> {
protected:
    // The value of a case, made in the stand-in: object #2 for a reference (a
    // kernel value, or a business object of the result's class).
    Value value_for(oracle::Type type, oracle::TypeGetter result) {
        Value v;
        switch (type) {
            case oracle::Type::Reference: {
                CORBA::Object_var object =
                    result.source == oracle::TypeGetter::Kernel
                        ? standin::new_kernel_value(result.number, "valor")
                        : make_object(result.number);
                v.any <<= object.in();
                v.type = CORBA::_tc_Object;
                v.logged = "#2";
                v.traced = "ref#2";
                v.read_back = "ref#2";
                break;
            }
            case oracle::Type::UShort:  // one runtime byte: 300 keeps 44
                v.any <<= static_cast<CORBA::UShort>(300);
                v.type = CORBA::_tc_ushort;
                v.logged = "44";
                // The trace sees the argument before it is cut to one byte: 300 is 0x12c. The
                // setter receives only the low byte 0x2c, which is 44.
                v.traced = "0x12c";
                v.read_back = "44";
                break;
            case oracle::Type::Boolean:
                v.any <<= CORBA::Any::from_boolean(true);
                v.type = CORBA::_tc_boolean;
                v.logged = "1";
                // The boolean is logged as 1 and traced in hex as 0x1.
                v.traced = "0x1";
                v.read_back = "true";
                break;
            case oracle::Type::Long:
                v.any <<= static_cast<CORBA::Long>(-7);
                v.type = CORBA::_tc_long;
                v.logged = v.traced = v.read_back = "-7";
                break;
            case oracle::Type::Double:
                v.any <<= static_cast<CORBA::Double>(-0.5);
                v.type = CORBA::_tc_double;
                v.logged = v.traced = v.read_back = "-0.5";
                break;
        }
        // Drops the calls made while object #2 was created, so later log matching sees only the
        // accessor's own calls.
        rt.log.clear();
        return v;
    }

    // Example: servant "IImpuestos", call "Tarifa(%lf)" and argument "-0.5" give
    // KovCrbTracerDebut(ctx1, u"IImpuestos.Tarifa(%lf)", -0.5).
    std::string trace_entry(const AttributeCase& c, const std::string& call,
                            const std::string& argument) const {
        return "KovCrbTracerDebut(ctx1, u\"" + std::string(c.servant->name) + "." + call +
               "\", " + argument + ")";
    }

    // The calls of the business module's class tables, the selector's included.
    Calls class_table_calls() const { return rt.log.matching("KovBizClasse"); }

    // Example: table 108, slot 96 and arguments "ctx1, #1, #2" give "KovBizClasse108+96(ctx1, #1,
    // #2)".
    std::string slot_call(uint32_t table, uint32_t slot, const std::string& arguments) const {
        return "KovBizClasse" + std::to_string(table) + "+" + std::to_string(slot) + "(" +
               arguments + ")";
    }
};

TEST_P(OracleAttribute, IsServedThroughTheDeclaringClassTable) {
    const AttributeCase& c = GetParam();
    const oracle::Attribute& a = *c.attribute;
    CORBA::Object_var self = make_object(c.servant->type_number);  // #1
    // For a grouped variant, the object's data byte 33 is set to the attribute's own case number
    // so the servant's case check passes. The selector call then logs that number.
    if (c.group) object(1).data[33] = static_cast<unsigned char>(a.variant.number);
    // A variant's accessor first calls its declaring table at the group's selector slot with the
    // case number. Every other attribute's expected calls start empty.
    const Calls selector =
        c.group ? Calls{slot_call(c.declaring_table, c.group->selector,
                                  std::to_string(a.variant.number))}
                : Calls{};

    if (a.type == oracle::Type::Reference) {
        // Nothing written yet: nil comes back as a nil reference.
        CORBA::Request_var unset = self->_request((std::string("_get_") + a.name).c_str());
        unset->set_return_type(CORBA::_tc_Object);
        unset->invoke();
        EXPECT_EQ(described_result(unset->return_value(), a.type), "nil");
    }

    // Made after the unset read, because value_for clears the log.
    Value v = value_for(a.type, a.result);
    if (a.access == oracle::Access::ReadWrite) {
        CORBA::Request_var set = self->_request((std::string("_set_") + a.name).c_str());
        set->add_in_arg() = v.any;
        set->invoke();
        // The trace uses the attribute's traced name and setter format, with the argument in its
        // traced form.
        EXPECT_EQ(rt.log.matching("KovCrbTracerDebut"),
                  Calls{trace_entry(c, std::string(a.traced) + "(" + a.setter_format + ")",
                                    v.traced)});
        Calls expected = selector;
        // After the selector, if any, the setter slot receives ctx1, self #1 and the value as the
        // setter sees it.
        expected.push_back(slot_call(c.declaring_table, a.setter, "ctx1, #1, " + v.logged));
        EXPECT_EQ(class_table_calls(), expected);
        // The full log is printed only when the expectation fails.
        EXPECT_FALSE(rt.log.contains("KovCrbSignalerErreur")) << rt.log.text();
    } else {
        // A read-only attribute's value is the runtime's own; the stand-in
        // holds it in the pair whose setter slot stays unused.
        hold(pair(1, c.declaring_table, a.getter - 4), a.type);
    }

    // Clears the setter's calls, or the hold, so only the getter's calls are compared.
    rt.log.clear();
    CORBA::Request_var get = self->_request((std::string("_get_") + a.name).c_str());
    get->set_return_type(v.type);
    get->invoke();
    EXPECT_EQ(rt.log.matching("KovCrbTracerDebut"),
              Calls{trace_entry(c, std::string(a.traced) + "()", "null")});
    Calls expected = selector;
    expected.push_back(slot_call(c.declaring_table, a.getter,
                                 a.type == oracle::Type::Reference ? "ctx1, out, #1" : "ctx1, #1"));
    EXPECT_EQ(class_table_calls(), expected);
    // A Kernel result calls the kernel type getter once and converts with "kernel type n". A
    // Module result converts with "type n". Any other source must not convert at all.
    if (a.result.source == oracle::TypeGetter::Kernel) {
        const std::string n = std::to_string(a.result.number);
        EXPECT_EQ(rt.log.matching("KovKrnSCKovType"), Calls{"KovKrnSCKovType" + n + "_get()"});
        EXPECT_EQ(rt.log.matching("KovCrbValeurVersObjet"),
                  Calls{"KovCrbValeurVersObjet(ctx1, out, #2, kernel type " + n + ")"});
    } else if (a.result.source == oracle::TypeGetter::Module) {
        EXPECT_EQ(rt.log.matching("KovCrbValeurVersObjet"),
                  Calls{"KovCrbValeurVersObjet(ctx1, out, #2, type " +
                        std::to_string(a.result.number) + ")"});
    } else {
        EXPECT_FALSE(rt.log.contains("KovCrbValeurVersObjet"));
    }
    // The same read_back text holds whether the value was written by the setter or held for a
    // read-only attribute.
    EXPECT_EQ(described_result(get->return_value(), a.type), v.read_back);
    EXPECT_FALSE(rt.log.contains("KovCrbSignalerErreur")) << rt.log.text();
}

// A variant accessor called while the object is in another case: the check
// leaves through the frame before any slot of the attribute: code 13, the
// failure value, and a setter never prepares its argument.
using OracleVariant = OracleAttribute;

TEST_P(OracleVariant, OutOfItsCaseEndsWithCode13BeforeTheClassTable) {
    const AttributeCase& c = GetParam();
    const oracle::Attribute& a = *c.attribute;
    CORBA::Object_var self = make_object(c.servant->type_number);
    // Maps each number into 1..4 and never returns it unchanged for a nonnegative number: 1 gives
    // 2, 3 gives 4, 4 gives 1 and 5 gives 2.
    const int other_case = a.variant.number % 4 + 1;
    object(1).data[33] = static_cast<unsigned char>(other_case);
    Value v = value_for(a.type, a.result);
    // The expected variant check lists the current case, then the required case, then the
    // variant's name.
    const std::string check = "KovKrnVerifierVariante(ctx1, " + std::to_string(other_case) + ", " +
                              std::to_string(a.variant.number) + ", u\"" + a.variant.name + "\")";
    const Calls ending = {check, "runtime error", "KovCrbSignalerErreur(ctx1, 13)"};

    CORBA::Request_var set = self->_request((std::string("_set_") + a.name).c_str());
    set->add_in_arg() = v.any;
    set->invoke();
    const Calls after_set = calls();
    // Guards the end() - 3 on the next line against a log shorter than three calls.
    ASSERT_GE(after_set.size(), 3u);
    EXPECT_EQ(Calls(after_set.end() - 3, after_set.end()), ending);
    // Only the selector is reached; the setter slot never appears.
    EXPECT_EQ(class_table_calls(),
              Calls{slot_call(c.declaring_table, c.group->selector, std::to_string(other_case))});
    // Exactly one conversion is expected, which the message attributes to self. A converted
    // argument would make two.
    EXPECT_EQ(rt.log.matching("KovCrbObjetVersValeur").size(), 1u) << "self only";

    rt.log.clear();
    CORBA::Request_var get = self->_request((std::string("_get_") + a.name).c_str());
    get->set_return_type(v.type);
    get->invoke();
    const Calls after_get = calls();
    ASSERT_GE(after_get.size(), 3u);
    EXPECT_EQ(Calls(after_get.end() - 3, after_get.end()), ending);
    EXPECT_EQ(class_table_calls(),
              Calls{slot_call(c.declaring_table, c.group->selector, std::to_string(other_case))});
    // For example, a Long getter yields "0" and a Reference getter yields "nil".
    EXPECT_EQ(described_result(get->return_value(), a.type), failure_value(a.type));
}

// A field read and written through the kernel's field access, no class table.
using OracleField = OracleAttribute;

TEST_P(OracleField, GoesThroughTheKernelsFieldAccess) {
    const AttributeCase& c = GetParam();
    const oracle::Field& f = *c.field;
    CORBA::Object_var self = make_object(c.servant->type_number);
    Value v = value_for(f.type, oracle::no_type);
    // Doubles go through the kernel's real read and write calls. Every other field type goes
    // through the byte calls, using the value's logged form.
    const bool real = f.type == oracle::Type::Double;
    const std::string offset = std::to_string(f.offset);

    CORBA::Request_var set = self->_request((std::string("_set_") + f.name).c_str());
    set->add_in_arg() = v.any;
    set->invoke();
    EXPECT_EQ(rt.log.matching("KovCrbTracerDebut"),
              Calls{trace_entry(c, std::string(f.name) + "(" + f.setter_format + ")", v.traced)});
    EXPECT_EQ(rt.log.matching("KovKrnEcrire"),
              Calls{real ? "KovKrnEcrireReel(ctx1, #1, " + offset + ", " + v.logged + ", 0)"
                         : "KovKrnEcrireOctet(ctx1, #1, " + offset + ", " + v.logged + ")"});

    rt.log.clear();
    CORBA::Request_var get = self->_request((std::string("_get_") + f.name).c_str());
    get->set_return_type(v.type);
    get->invoke();
    EXPECT_EQ(rt.log.matching("KovCrbTracerDebut"),
              Calls{trace_entry(c, std::string(f.name) + "()", "null")});
    EXPECT_EQ(rt.log.matching("KovKrnLire"),
              Calls{std::string(real ? "KovKrnLireReel" : "KovKrnLireOctet") + "(ctx1, #1, " +
                    offset + ")"});
    // A field access must touch no class table, not even a selector.
    EXPECT_TRUE(rt.log.matching("KovBizClasse").empty());
    EXPECT_EQ(described_result(get->return_value(), f.type), v.read_back);
}

// The three suites take their rows from the attribute, variant and field case lists.
INSTANTIATE_TEST_SUITE_P(EveryAccessor, OracleAttribute,
                         ::testing::ValuesIn(oracle_cases::attribute_cases()),
                         kov::testing::NamedAfterRow());
INSTANTIATE_TEST_SUITE_P(EveryVariantAccessor, OracleVariant,
                         ::testing::ValuesIn(oracle_cases::variant_cases()),
                         kov::testing::NamedAfterRow());
INSTANTIATE_TEST_SUITE_P(EveryField, OracleField, ::testing::ValuesIn(oracle_cases::field_cases()),
                         kov::testing::NamedAfterRow());

// ---------------------------------------------------------------- operators

struct OperatorCase {
    std::string name;
    const oracle::RegisteredClass* servant;
};

// One row per class in classes(), paired with the registered entry found under the same name.
std::vector<OperatorCase> operator_cases() {
    std::vector<OperatorCase> cases;
    for (const oracle::Class* c : oracle_cases::classes())
        cases.push_back({c->name, &oracle_cases::registered(c->name)});
    return cases;
}

class OracleOperators : public ServantTest, public ::testing::WithParamInterface<OperatorCase> {};

TEST_P(OracleOperators, UseTheClassesOwnTable) {
    const OperatorCase& c = GetParam();
    CORBA::Object_var self = make_object(c.servant->type_number);   // #1
    // A second object of the same class, passed as each operator's argument.
    CORBA::Object_var other = make_object(c.servant->type_number);  // #2
    const std::string table = "KovBizClasse" + std::to_string(c.servant->class_table);
    const std::string name = c.servant->name;
    struct Operator {
        const char* name;
        const char* trace;
        std::string call;
    };
    const Operator operators[] = {
        {"Afectar", "=(%lx)", table + "+12(ctx1, #1, #2)"},
        {"Igual", "==(%lx)", table + "+16(ctx1, out, #1, #2)"},
        {"Diferente", "!=(%lx)", table + "+20(ctx1, out, #1, #2)"},
    };
    for (const Operator& op : operators) {
        // Cleared for each operator, so every pass checks only its own calls.
        rt.log.clear();
        CORBA::Request_var request = self->_request(op.name);
        request->add_in_arg() <<= other.in();
        // Only the operators with a result declare an object return type.
        if (std::strcmp(op.name, "Afectar") != 0) request->set_return_type(CORBA::_tc_Object);
        request->invoke();
        EXPECT_EQ(rt.log.matching("KovCrbTracerDebut"),
                  Calls{"KovCrbTracerDebut(ctx1, u\"-> " + name + "." + op.trace + "\", ref#2)"})
            << op.name;
        EXPECT_EQ(rt.log.matching("KovBizClasse"), Calls{op.call}) << op.name;
        EXPECT_FALSE(rt.log.contains("KovCrbSignalerErreur")) << rt.log.text();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryClass, OracleOperators, ::testing::ValuesIn(operator_cases()),
                         kov::testing::NamedAfterRow());

}  // namespace
