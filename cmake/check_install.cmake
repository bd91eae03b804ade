# Checks where `cmake --install` puts things: by default under /usr/local,
# the programs in bin and the man pages in share/man/man1. Installs the build
# BUILD into the prefix PREFIX to see.
foreach(var BUILD PREFIX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_install.cmake needs -D${var}=...")
  endif()
endforeach()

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
file(REMOVE_RECURSE ${PREFIX})
