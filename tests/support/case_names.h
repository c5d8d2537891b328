// Names of value-parameterised test cases, taken from the case itself so that
// a test's full name reads as a sentence and stays the same from build to build
// (CTest would otherwise name a case after a dump of its parameter's bytes).
#ifndef KOV_TESTS_CASE_NAMES_H
#define KOV_TESTS_CASE_NAMES_H

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace kov::testing {

// Free text as a part of a test name: letters and digits kept, anything else
// becomes '_'; an empty text is "empty".
inline std::string as_test_name(std::string_view text) {
    if (text.empty()) return "empty";
    std::string name;
    for (const char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Names a case after its row's `name` member.
struct NamedAfterRow {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return as_test_name(info.param.name);
    }
};

// Names a case after its parameter, a text.
struct NamedAfterText {
    template <class Text>
    std::string operator()(const ::testing::TestParamInfo<Text>& info) const {
        return as_test_name(info.param);
    }
};

}  // namespace kov::testing

#endif
