# kov_omniidl(<out-var> <idl-file> <output-dir> [INCLUDES dir...] [DEPENDS file...])
# Runs the ORB's IDL compiler (C++ stubs, skeletons and TypeCodes) and sets
# <out-var> to the generated sources.
function(kov_omniidl out_var idl_file output_dir)
  cmake_parse_arguments(ARG "" "" "INCLUDES;DEPENDS" ${ARGN})
  get_filename_component(base ${idl_file} NAME_WE)
  set(includes)
  foreach(dir ${ARG_INCLUDES})
    list(APPEND includes -I${dir})
  endforeach()
  set(outputs ${output_dir}/${base}.hh ${output_dir}/${base}SK.cc ${output_dir}/${base}DynSK.cc)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
    COMMAND ${OMNIIDL} -bcxx -Wba -Wbh=.hh -Wbs=SK.cc -Wbd=DynSK.cc ${includes} -C${output_dir} ${idl_file}
    DEPENDS ${idl_file} ${ARG_DEPENDS}
    COMMENT "omniidl ${base}.idl"
    VERBATIM)
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()
