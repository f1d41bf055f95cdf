# Every shell test (tests/e2e, tests/install, tests/soak) is added by
# qmx_shell_test: run by bash with these arguments, at most 300 s, and a
# status of 77 (the shared helper's skip) reported as skipped, not passed.
include_guard(GLOBAL)
function(qmx_shell_test name script)
  add_test(NAME ${name} COMMAND bash ${script} ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
endfunction()
