# Module resources.
#
# zk_add_resources(<target> <script.rc>) compiles the target's resource
# script with zkrc at build time and links the result into the target: a
# block the platform's FindResource reaches by the module's handle. The
# script names its art files and headers relative to its own folder; the
# build follows them (a change to any of them compiles the script again).
# One script per module.

function(zk_add_resources target script)
  if(ARGN)
    message(FATAL_ERROR "zk_add_resources(${target}): one resource script per module")
  endif()
  get_target_property(done ${target} ZK_HAS_RESOURCES)
  if(done)
    message(FATAL_ERROR "zk_add_resources(${target}): the target has resources already")
  endif()
  get_filename_component(script "${script}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(out "${CMAKE_BINARY_DIR}/resources/${target}.cpp")
  set(dep "${CMAKE_BINARY_DIR}/resources/${target}.d")
  add_custom_command(OUTPUT "${out}"
    COMMAND zkrc -d "${dep}" -o "${out}" "${script}"
    DEPENDS zkrc "${script}"
    DEPFILE "${dep}"
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    # An executable answers for its own resources only through its
    # dynamic symbol table.
    target_link_options(${target} PRIVATE "LINKER:--export-dynamic-symbol=ZkModuleResources")
  endif()
  set_target_properties(${target} PROPERTIES ZK_HAS_RESOURCES TRUE)
endfunction()
