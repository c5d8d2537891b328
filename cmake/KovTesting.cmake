# How the project's tests are registered with CTest.
#
# Every test runs with TEST_TMPDIR set to a scratch folder in the build tree, so
# what a test writes through ::testing::TempDir() never reaches /tmp, and every
# test belongs to the fixture whose last step checks that the run left nothing
# in /tmp.

set(KOV_TEST_SCRATCH_DIR ${CMAKE_BINARY_DIR}/test-scratch)
file(MAKE_DIRECTORY ${KOV_TEST_SCRATCH_DIR})
set(KOV_TEST_PROPERTIES
  ENVIRONMENT TEST_TMPDIR=${KOV_TEST_SCRATCH_DIR}
  FIXTURES_REQUIRED kov_tmp_watch)

# gtest_discover_tests with the project's properties. Cases are named after
# their name generators, never after a dump of their parameter's bytes
# (NO_PRETTY_VALUES). PROPERTIES, when given, must come last.
function(kov_discover_tests target)
  if("PROPERTIES" IN_LIST ARGN)
    gtest_discover_tests(${target} NO_PRETTY_VALUES ${ARGN} ${KOV_TEST_PROPERTIES})
  else()
    gtest_discover_tests(${target} NO_PRETTY_VALUES ${ARGN} PROPERTIES ${KOV_TEST_PROPERTIES})
  endif()
endfunction()

# add_test with the project's properties.
function(kov_add_test name)
  add_test(NAME ${name} ${ARGN})
  set_tests_properties(${name} PROPERTIES ${KOV_TEST_PROPERTIES})
endfunction()
