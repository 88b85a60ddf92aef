# Runs tinwing headless with a fresh data directory and checks its exit code and output.
#   cmake -DTINWING=path -DDATA=dir -DARGS="a;b" -DEXPECT_CODE=0 -DEXPECT="regex;regex" -P this
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA})
execute_process(COMMAND ${TINWING} --headless --data-dir ${DATA} ${ARGS}
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(NOT code EQUAL EXPECT_CODE)
  message(FATAL_ERROR "exit code ${code}, expected ${EXPECT_CODE}\n${all}")
endif()
foreach(pattern ${EXPECT})
  if(NOT all MATCHES "${pattern}")
    message(FATAL_ERROR "output does not match ${pattern}\n${all}")
  endif()
endforeach()
message(STATUS "${out}")
