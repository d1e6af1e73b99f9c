# Runs one fuzz target (PROGRAM, with OPTIONS) over its corpus folder CORPUS and those of the SEEDS folders
# that exist; fails when the fuzzer finds a crash, a leak, a timeout or an out-of-memory input. Options in
# the environment's VARDEK_FUZZ_OPTIONS come last and win (a longer run, -runs=0 for coverage).
set(folders ${CORPUS})
foreach(seed IN LISTS SEEDS)
  if(IS_DIRECTORY ${seed})
    list(APPEND folders ${seed})
  else()
    message(STATUS "seed folder ${seed} missing, left out")
  endif()
endforeach()
separate_arguments(extra UNIX_COMMAND "$ENV{VARDEK_FUZZ_OPTIONS}")
execute_process(COMMAND ${PROGRAM} ${OPTIONS} ${extra} ${folders} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} stopped with ${result}: see the crashes folder for the input")
endif()
