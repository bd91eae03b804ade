# Checks that convert_floor writes tarvik's packet byte for byte, so that
# the floor it times stays honest: on a small packet of each of
# make_packet's mail and small recipes, netmail and conference mail both.
foreach(var MAKE_PACKET TARVIK FLOOR WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_convert_floor.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(address "testnet#2:250/20")
foreach(recipe "mail;200000" "small;2000")
  list(GET recipe 0 kind)
  list(GET recipe 1 amount)
  set(input ${WORK}/${kind}.3kt)
  execute_process(COMMAND ${MAKE_PACKET} ${kind} ${input} 7 ${amount} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "make_packet ${kind} ended with status ${status}")
  endif()
  execute_process(COMMAND ${TARVIK} -q ${input} ${WORK}/${kind}.tarvik.pkt ${address}
                  RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 9)
    message(FATAL_ERROR "tarvik on ${kind} ended with status ${status}")
  endif()
  execute_process(COMMAND ${FLOOR} ${input} ${WORK}/${kind}.floor.pkt ${address}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "convert_floor on ${kind} ended with status ${status}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${kind}.tarvik.pkt
                          ${WORK}/${kind}.floor.pkt RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "convert_floor's packet of ${kind} is not tarvik's")
  endif()
endforeach()
