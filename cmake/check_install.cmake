# Checks where `cmake --install` puts things: by default under /usr/local,
# the programs in bin and the man pages in share/man/man1; and that
# `--strip` installs the programs without their symbol tables. Installs the
# build BUILD into the prefix PREFIX to see.
foreach(var BUILD PREFIX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_install.cmake needs -D${var}=...")
  endif()
endforeach()

# The symbol table of a program, found by its section's name.
function(has_symbol_table program result)
  file(STRINGS ${program} names REGEX "^\\.symtab$")
  if(names)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

file(STRINGS ${BUILD}/CMakeCache.txt prefix REGEX "^CMAKE_INSTALL_PREFIX:")
if(NOT prefix STREQUAL "CMAKE_INSTALL_PREFIX:PATH=/usr/local")
  message(FATAL_ERROR "the default prefix is not /usr/local: ${prefix}")
endif()

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ended with status ${status}")
endif()
foreach(file bin/lumeno bin/tarvik share/man/man1/lumeno.1 share/man/man1/tarvik.1)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "${file} is not installed")
  endif()
endforeach()

# The plain installation keeps the symbol table, so that the check below
# tells a stripped program from an unstripped one.
foreach(program lumeno tarvik)
  has_symbol_table(${PREFIX}/bin/${program} plain_has)
  if(NOT plain_has)
    message(FATAL_ERROR "bin/${program} has no symbol table to strip")
  endif()
endforeach()

# `--strip` installs the programs without their symbols and debugging
# information, and they still run.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} --strip
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install --strip ended with status ${status}")
endif()
foreach(program lumeno tarvik)
  has_symbol_table(${PREFIX}/bin/${program} stripped_has)
  if(stripped_has)
    message(FATAL_ERROR "bin/${program} is installed with its symbol table despite --strip")
  endif()
  execute_process(COMMAND ${PREFIX}/bin/${program} --version RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the stripped bin/${program} --version ended with status ${status}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
