# A stored best run changes nothing of a run: a first run on a fresh data directory sets a best
# and stores its path; a second fresh directory that holds only that path flies the ghost and
# must end with the same summary line (the wall-clock frame times aside).
#   cmake -DTINWING=path -DDIR=dir -DARGS="a;b" -P this
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/first ${DIR}/second)

function(run data out err)
  execute_process(COMMAND ${TINWING} --headless --data-dir ${data} ${ARGS}
    RESULT_VARIABLE code OUTPUT_VARIABLE o ERROR_VARIABLE e)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "exit code ${code} in ${data}\n${o}${e}")
  endif()
  string(REGEX MATCH "\\{\"frames\"[^\n]*" line "${o}")
  string(REGEX REPLACE ",\"frame_ms_[a-z0-9]+\":[0-9.]+" "" line "${line}")
  set(${out} "${line}" PARENT_SCOPE)
  set(${err} "${e}" PARENT_SCOPE)
endfunction()

run(${DIR}/first without err1)
if(NOT EXISTS ${DIR}/first/best_run.twg)
  message(FATAL_ERROR "the first run stored no best run\n${without}\n${err1}")
endif()
file(COPY ${DIR}/first/best_run.twg DESTINATION ${DIR}/second)
run(${DIR}/second with err2)
if(NOT err2 MATCHES "the ghost of the best run \\([0-9]+\\) flies this run")
  message(FATAL_ERROR "the second run flew no ghost\n${err2}")
endif()
if(NOT without STREQUAL with)
  message(FATAL_ERROR "the ghost changed the run:\nwithout: ${without}\nwith:    ${with}")
endif()
message(STATUS "${with}")
