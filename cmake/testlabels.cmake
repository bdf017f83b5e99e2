# Every test carries one of these labels, so that a part of the suite can be
# run by itself (./test -L unit):
#   unit     a part of the programs driven in the test's own process, with the
#            peers it talks to (UPS simulator, SMTP server, logind mock, Xvfb)
#   qml      interface documents and pages, run in a QML engine
#   process  the programs, or helpers built from their sources, run as
#            processes of their own (and ./install)
#   bench    the short pass of a benchmark
# test_labels fails while a test has none of them, or more than one.
set(TOLVANE_TEST_LABELS unit qml process bench)
add_test(NAME test_labels
  COMMAND ${TOLVANE_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/check_test_labels.py ${CMAKE_CTEST_COMMAND} ${TOLVANE_TEST_LABELS}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(test_labels PROPERTIES LABELS unit)
