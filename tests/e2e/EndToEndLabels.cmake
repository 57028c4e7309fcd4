# Read by ctest after the discovered end-to-end tests: labels each run of the suite with
# the framework and the mode it runs in (ctest -L laravel10, ctest -L terminal).
foreach(test IN LISTS e2e_laravel10_TESTS)
  set_tests_properties("${test}" PROPERTIES LABELS "e2e;laravel10")
endforeach()
foreach(test IN LISTS e2e_terminal_TESTS)
  set_tests_properties("${test}" PROPERTIES LABELS "e2e;terminal")
endforeach()
foreach(test IN LISTS e2e_laravel10_terminal_TESTS)
  set_tests_properties("${test}" PROPERTIES LABELS "e2e;laravel10;terminal")
endforeach()
