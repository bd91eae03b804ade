# Runs lumeno and tarvik on the bundled sample packet, then shows the first
# lines of a dump of the type 2 packet that tarvik wrote. Both programs end
# a complete run with status 9.
foreach(var LUMENO TARVIK SAMPLE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_sample.cmake needs -D${var}=...")
  endif()
endforeach()

# The dump's lines shown: the packet header and the first message's record.
set(DUMP_LINES 8)

execute_process(COMMAND ${LUMENO} ${SAMPLE} RESULT_VARIABLE status)
if(NOT status EQUAL 9)
  message(FATAL_ERROR "lumeno ended with status ${status}")
endif()
execute_process(COMMAND ${TARVIK} ${SAMPLE} ${OUTPUT} "testnet#2:250/20" RESULT_VARIABLE status)
if(NOT status EQUAL 9)
  message(FATAL_ERROR "tarvik ended with status ${status}")
endif()
execute_process(COMMAND od -A d -t x1z -v ${OUTPUT} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "od ended with status ${status}")
endif()
string(REGEX REPLACE "\n$" "" dump "${dump}")
string(REPLACE "\n" ";" dump_lines "${dump}")
list(LENGTH dump_lines total)
list(SUBLIST dump_lines 0 ${DUMP_LINES} shown)
list(JOIN shown "\n" shown)
math(EXPR rest "${total} - ${DUMP_LINES}")
message("\nThe first lines of the type 2 packet ${OUTPUT}:\n${shown}\n"
        "... ${rest} lines more: od -A d -t x1z ${OUTPUT} shows them all.")
