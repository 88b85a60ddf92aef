# Runs tinwing headless several times on one fresh data directory, one script per launch, and
# checks each launch's exit code and its summary. A script ending in ".in" is filled in first from
# the previous launch's summary (@BANK@, @COINS@, @DISTANCE@ in whole units), so a later launch can check what an earlier one
# stored without fixing the figure in advance.
#   cmake -DTINWING=path -DDATA=dir -DLAUNCHES="args|script;args|script" [-DCHECK_BANK_IS_COINS=ON]
#         -P this
# `args` are extra options for that launch, separated by commas ("--autopilot"); may be empty.
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA})
set(launch 0)
foreach(entry ${LAUNCHES})
  math(EXPR launch "${launch} + 1")
  string(FIND "${entry}" "|" bar)
  string(SUBSTRING "${entry}" 0 ${bar} extra)
  math(EXPR scriptAt "${bar} + 1")
  string(SUBSTRING "${entry}" ${scriptAt} -1 script)
  string(REPLACE "," ";" extra "${extra}")
  if(script MATCHES "\\.in$")
    string(REGEX REPLACE "\\.in$" "" filled "${script}")
    get_filename_component(filled "${filled}" NAME)
    set(filled "${DATA}/${filled}")
    configure_file("${script}" "${filled}" @ONLY)
    set(script "${filled}")
  endif()
  execute_process(COMMAND ${TINWING} --headless --dt 0.0166667 --data-dir ${DATA} ${extra}
                          --script ${script}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "launch ${launch} (${script}): exit code ${code}\n${out}${err}")
  endif()
  if(NOT out MATCHES "\"coins\":(-?[0-9]+),\"bank\":(-?[0-9]+)")
    message(FATAL_ERROR "launch ${launch}: no summary line\n${out}${err}")
  endif()
  set(COINS ${CMAKE_MATCH_1})
  set(BANK ${CMAKE_MATCH_2})
  if(out MATCHES "\"distance\":(-?[0-9]+)")
    set(DISTANCE ${CMAKE_MATCH_1})
  endif()
  message(STATUS "launch ${launch} (${script}): coins ${COINS}, bank ${BANK}")
  if(CHECK_BANK_IS_COINS AND launch EQUAL 1)
    # A fresh store: every coin of the first launch is in the bank, and the run earned some.
    if(NOT BANK EQUAL COINS OR NOT BANK GREATER 0)
      message(FATAL_ERROR "launch 1: bank ${BANK} should equal the run's coins ${COINS} (> 0)")
    endif()
  endif()
endforeach()
