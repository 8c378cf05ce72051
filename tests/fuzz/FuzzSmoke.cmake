# Runs the fuzzer a fixed number of times from a fresh copy of the seed
# corpus. Variables: FUZZER, SEEDS, DICTIONARY, WORK, RUNS.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/artifacts)
file(COPY ${SEEDS}/ DESTINATION ${WORK}/corpus)
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -max_len=256 -dict=${DICTIONARY}
    -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the fuzzer failed (${result}); inputs in ${WORK}/artifacts")
endif()
