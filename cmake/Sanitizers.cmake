# The sanitizer build (KOV_SANITIZE=ON): every library, the stand-in, the host
# and the tests are built with AddressSanitizer and UndefinedBehaviorSanitizer,
# and any report fails the run. The ORB's generated stubs and skeletons (the
# largest files of the build, and the ORB's own code) are compiled without
# instrumentation, which keeps the build time in hand.
option(KOV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(KOV_SANITIZE)
  set(KOV_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${KOV_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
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
