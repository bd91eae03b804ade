# Runs lumeno and tarvik on the bundled sample packet, then dumps the type 2
# packet that tarvik wrote. Both programs end a complete run with status 9.
foreach(var LUMENO TARVIK SAMPLE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_sample.cmake needs -D${var}=...")
  endif()
endforeach()

execute_process(COMMAND ${LUMENO} ${SAMPLE} RESULT_VARIABLE status)
if(NOT status EQUAL 9)
  message(FATAL_ERROR "lumeno ended with status ${status}")
endif()
execute_process(COMMAND ${TARVIK} ${SAMPLE} ${OUTPUT} "testnet#2:250/20" RESULT_VARIABLE status)
if(NOT status EQUAL 9)
  message(FATAL_ERROR "tarvik ended with status ${status}")
endif()
message("\nThe type 2 packet ${OUTPUT}:")
execute_process(COMMAND od -A d -t x1z -v ${OUTPUT})
