# Runs the simulated meter's process with arguments it must refuse, and with --help.
# Each refused line ends at once with status 2 and the usage on standard error,
# naming what was wrong; nothing is served.
function(expect_refused expected)
  execute_process(COMMAND ${APP} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 10)
  if(NOT rc EQUAL 2)
    message(FATAL_ERROR "'${ARGN}': status '${rc}', expected 2 (out: ${out})")
  endif()
  if(NOT err MATCHES "Usage: quelvo_sim_meter_app" OR NOT err MATCHES "${expected}")
    message(FATAL_ERROR "'${ARGN}': standard error lacks the usage or '${expected}': ${err}")
  endif()
  if(NOT out STREQUAL "")
    message(FATAL_ERROR "'${ARGN}': printed '${out}' though it serves nothing")
  endif()
endfunction()

expect_refused("'--bogus'" --bogus)
expect_refused("'serial'" serial 1)
expect_refused("'0'" tcp-rtu 0)
expect_refused("'248'" pty 1 248)
expect_refused("'--model=1234'" tcp-rtu 1 --model=1234)
expect_refused("'--curve=9001'" tcp-rtu 1 --curve=9001)
expect_refused("'--pace=fast'" pty --pace=fast)
expect_refused("--configuration needs --model" tcp-rtu 1 --configuration)
expect_refused("no link given" --filled)
expect_refused("no link given")

execute_process(COMMAND ${APP} --help RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 10)
if(NOT rc EQUAL 0 OR NOT out MATCHES "Usage: quelvo_sim_meter_app" OR NOT out MATCHES "modbus-tcp")
  message(FATAL_ERROR "--help: status '${rc}', out '${out}', err '${err}'")
endif()
