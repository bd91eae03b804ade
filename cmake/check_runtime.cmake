# Checks that the programs need no shared C++ runtime: neither names
# libstdc++ or libgcc_s among the libraries it loads. PROGRAMS is the list
# of the programs' paths, separated by "|".
if(NOT DEFINED PROGRAMS)
  message(FATAL_ERROR "check_runtime.cmake needs -DPROGRAMS=...")
endif()
string(REPLACE "|" ";" programs "${PROGRAMS}")
foreach(program ${programs})
  file(STRINGS ${program} needed REGEX "^(libstdc\\+\\+|libgcc_s)\\.so")
  if(needed)
    message(FATAL_ERROR "${program} loads ${needed}")
  endif()
endforeach()
