# Runs the demo as a user would and checks its exit status and what it says:
# cmake -DDEMO=<path of the demo> -P demo_errors.cmake
if(NOT DEMO)
  message(FATAL_ERROR "DEMO not set")
endif()

# demo_case(<exit status> <regex the standard error must match> <args...>)
function(demo_case status pattern)
  execute_process(COMMAND ${DEMO} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 60)
  if(NOT rc STREQUAL "${status}")
    message(FATAL_ERROR "demo ${ARGN}: exit ${rc}, expected ${status}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  if(NOT err MATCHES "${pattern}")
    message(FATAL_ERROR "demo ${ARGN}: standard error does not match \"${pattern}\":\n${err}")
  endif()
endfunction()

set(malformed "--connect wants HOST:PORT")
foreach(address "127.0.0.1:abc" "127.0.0.1" ":8800" "127.0.0.1:" "127.0.0.1:0" "127.0.0.1:65536" "127.0.0.1:80x")
  demo_case(2 "${malformed}.*\"${address}\"" --connect ${address})
endforeach()

# Nothing listens on port 1: nothing is received, which is a failure.
demo_case(1 "nothing received from the quote server at 127.0.0.1:1" --connect 127.0.0.1:1 --seconds 2)

# The built-in server: every shown instrument gets updates.
demo_case(0 "mirror server on 127.0.0.1" --seconds 2 --instruments 50 --interval 50)
