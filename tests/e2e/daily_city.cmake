# The daily flight's city is a function of the date alone: two launches on one date, each from a
# fresh data directory and with different seeds, end in the same state (the summary lines agree
# but for the wall-clock frame times); a launch on another date ends elsewhere.
#   cmake -DTINWING=path -DDIR=dir -DSCRIPT=daily_flight.json -P this
file(REMOVE_RECURSE ${DIR})
function(daily_run name date seed out)
  execute_process(COMMAND ${TINWING} --headless --autopilot --dt 0.0166667 --data-dir ${DIR}/${name}
                          --date ${date} --seed ${seed} --script ${SCRIPT}
    RESULT_VARIABLE code OUTPUT_VARIABLE text ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${name}: exit code ${code}\n${text}${err}")
  endif()
  string(REGEX MATCHALL "{\"frames\"[^\n]*}" lines "${text}")
  list(GET lines -1 line)
  string(REGEX REPLACE ",\"frame_ms_[a-z0-9]+\":[-0-9.e+]+" "" line "${line}")
  set(${out} "${line}" PARENT_SCOPE)
endfunction()
daily_run(first 2026-12-23 1 a)
daily_run(again 2026-12-23 987654321 b)
daily_run(next_day 2026-12-24 1 c)
if(NOT a STREQUAL b)
  message(FATAL_ERROR "one date, two cities\nfirst: ${a}\nagain: ${b}")
endif()
if(NOT a MATCHES "\"daily\":\"2026-12-23\"" OR NOT c MATCHES "\"daily\":\"2026-12-24\"")
  message(FATAL_ERROR "a daily flight's summary names its day\n${a}\n${c}")
endif()
string(REPLACE "2026-12-24" "2026-12-23" c_as_first "${c}")
if(a STREQUAL c_as_first)
  message(FATAL_ERROR "two dates, one city: ${a}")
endif()
message(STATUS "${a}\n${c}")
