# The sanitizer build (KOV_SANITIZE=ON, in a build folder of its own): the
# libraries, the stand-in, the host and the tests are built with
# AddressSanitizer and UndefinedBehaviorSanitizer, and any report fails the run.
# The ORB's generated stubs and skeletons (the largest files of the build, and
# the ORB's own code) are compiled without instrumentation, which keeps the
# build time in hand.
option(KOV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(KOV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  # Instrumented code misleads GCC 12's flow analysis (the ORB skeletons'
  # virtual bases taken for writes past an object's end, the standard
  # library's regular expressions for uninitialised reads); the normal build
  # keeps both warnings.
  add_compile_options(-Wno-array-bounds -Wno-maybe-uninitialized)
  add_link_options(-fsanitize=address,undefined)

  # LeakSanitizer stops every thread of the process with ptrace, which
  # user-mode emulation does not offer (the check then hangs). Whether it works
  # here is tried once, on a program that leaks.
  if(NOT DEFINED KOV_LEAK_CHECK_WORKS)
    set(probe_dir ${CMAKE_BINARY_DIR}/leak-check-probe)
    file(MAKE_DIRECTORY ${probe_dir})
    file(WRITE ${probe_dir}/probe.c
         "#include <stdlib.h>\nvoid* volatile kept;\nint main(void) { kept = malloc(7); kept = 0; return 0; }\n")
    execute_process(COMMAND ${CMAKE_C_COMPILER} -m32 -fsanitize=address ${probe_dir}/probe.c -o ${probe_dir}/probe
                    RESULT_VARIABLE built OUTPUT_QUIET ERROR_QUIET)
    set(works OFF)
    if(built EQUAL 0)
      # timeout kills the probe itself, should it hang.
      execute_process(COMMAND timeout -s KILL 20 env ASAN_OPTIONS=detect_leaks=1 ${probe_dir}/probe
                      RESULT_VARIABLE ran OUTPUT_QUIET ERROR_VARIABLE report)
      if(report MATCHES "detected memory leaks")
        set(works ON)
      endif()
    endif()
    file(REMOVE_RECURSE ${probe_dir})
    set(KOV_LEAK_CHECK_WORKS ${works} CACHE INTERNAL "LeakSanitizer can check this machine's programs")
  endif()
  if(KOV_LEAK_CHECK_WORKS)
    message(STATUS "Sanitizer build: leak detection on")
    set(detect_leaks 1)
  else()
    message(STATUS "Sanitizer build: LeakSanitizer cannot run here (no ptrace under user-mode emulation); leak detection off")
    set(detect_leaks 0)
  endif()

  # The runtimes' defaults, linked into every executable.
  add_library(kov_sanitizer_options OBJECT ${CMAKE_SOURCE_DIR}/tools/sanitizers/sanitizer_options.cpp)
  target_compile_definitions(kov_sanitizer_options PRIVATE
    KOV_DETECT_LEAKS="${detect_leaks}"
    KOV_LEAK_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/tools/sanitizers/leak_suppressions.txt")
  link_libraries($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:kov_sanitizer_options>)
endif()

# Called once every target exists: the ORB's generated sources (omniidl's
# *SK.cc and *DynSK.cc) of every target lose the instrumentation.
function(kov_leave_orb_code_uninstrumented)
  if(NOT KOV_SANITIZE)
    return()
  endif()
  set(directories ${CMAKE_SOURCE_DIR})
  while(directories)
    list(POP_FRONT directories directory)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${subdirectories})
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(sources ${target} SOURCES)
      if(NOT sources)
        continue()
      endif()
      foreach(source ${sources})
        if(source MATCHES "(SK|DynSK)\\.cc$")
          set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND PROPERTY
                       COMPILE_OPTIONS -fno-sanitize=all)
        endif()
      endforeach()
    endforeach()
  endwhile()
endfunction()
