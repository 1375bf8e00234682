# The ELF programs of the loader and symbol tests, assembled and linked at
# build time by the m68hc11 binutils (Debian's binutils-m68hc1x): for each
# NAME.s here, with NAME.ld as its linker script, ELF_PROGRAMS_DIR gets
#   NAME.elf           m68hc11-ld's executable (and NAME.map, its -Map)
#   NAME.stripped.elf  the same without symbols (m68hc11-strip)
#   NAME.s19, NAME.sym the objcopy S19 of it and m68hc11-nm's listing
# The test programs of `test_targets` see the folder as ZORBU_ELF_PROGRAMS,
# "" when the tools were not found: the tests that need them are skipped.
set(ELF_PROGRAMS_DIR ${CMAKE_BINARY_DIR}/elf_programs)
set(ELF_PROGRAMS_TOOLS "")
foreach(tool as ld objcopy nm strip)
  find_program(M68HC11_${tool} m68hc11-${tool})
  if(NOT M68HC11_${tool})
    set(ELF_PROGRAMS_TOOLS "missing")
  endif()
endforeach()

function(elf_programs_for test_targets)
  if(ELF_PROGRAMS_TOOLS STREQUAL "missing")
    message(STATUS "m68hc11 binutils not found: the tests of linked ELF programs will be skipped")
    foreach(target ${test_targets})
      target_compile_definitions(${target} PRIVATE ZORBU_ELF_PROGRAMS="")
    endforeach()
    return()
  endif()
  set(source_dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  file(GLOB sources CONFIGURE_DEPENDS ${source_dir}/*.s)
  file(MAKE_DIRECTORY ${ELF_PROGRAMS_DIR})
  set(outputs "")
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    set(out ${ELF_PROGRAMS_DIR}/${name})
    add_custom_command(
      OUTPUT ${out}.elf ${out}.map ${out}.stripped.elf ${out}.s19 ${out}.sym
      COMMAND ${M68HC11_as} -o ${out}.o ${source}
      COMMAND ${M68HC11_ld} -T ${source_dir}/${name}.ld -Map ${out}.map -o ${out}.elf ${out}.o
      COMMAND ${M68HC11_strip} -o ${out}.stripped.elf ${out}.elf
      COMMAND ${M68HC11_objcopy} -O srec ${out}.elf ${out}.s19
      COMMAND sh -c "\"$0\" \"$1\" > \"$2\"" ${M68HC11_nm} ${out}.elf ${out}.sym
      DEPENDS ${source} ${source_dir}/${name}.ld
      COMMENT "Assembling and linking the test program ${name}"
      VERBATIM)
    list(APPEND outputs ${out}.elf ${out}.map ${out}.stripped.elf ${out}.s19 ${out}.sym)
  endforeach()
  add_custom_target(elf_programs ALL DEPENDS ${outputs})
  foreach(target ${test_targets})
    add_dependencies(${target} elf_programs)
    target_compile_definitions(${target} PRIVATE ZORBU_ELF_PROGRAMS="${ELF_PROGRAMS_DIR}")
  endforeach()
endfunction()
