# Configures the source tree into a scratch build as on a machine without
# GoogleTest (find_package is told not to find it) and checks that the
# configure goes through and says so, that the tests are left out but one
# test names the missing GoogleTest, and that the test run fails with
# that message, so that the README's test command cannot pass there.
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DGENERATOR=... -DCXX=... -P check_configure_without_googletest.cmake
file(REMOVE_RECURSE ${BUILD_DIR})
set(faults "")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G ${GENERATOR}
                        -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
                RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the configure without GoogleTest failed (${status}):\n${said}")
endif()
if(NOT said MATCHES "-- GoogleTest not found: the programs build, the tests do not")
  string(APPEND faults "the configure did not say that GoogleTest is missing:\n${said}\n")
endif()

execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${BUILD_DIR} -N
                OUTPUT_VARIABLE listed)
# (The tests' directory is configured only with GoogleTest.)
if(EXISTS ${BUILD_DIR}/tests)
  string(APPEND faults "the tests are configured without GoogleTest\n")
endif()
if(NOT listed MATCHES "Tests\\.GoogleTestMissing")
  string(APPEND faults "no test stands for the missing GoogleTest:\n${listed}\n")
endif()

execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${BUILD_DIR} --output-on-failure -R GoogleTestMissing
                RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(status EQUAL 0)
  string(APPEND faults "the test run passed without GoogleTest\n")
endif()
# (The message is wrapped at blanks.)
string(REGEX REPLACE "[ \n]+" " " said "${said}")
if(NOT said MATCHES "GoogleTest was not found when the build was configured, so no test was built\\. Install it \\(sudo apt-get install -y libgtest-dev\\)")
  string(APPEND faults "the failing test run does not say what is missing:\n${said}\n")
endif()

if(faults)
  message(FATAL_ERROR "${faults}(left in ${BUILD_DIR})")
endif()
file(REMOVE_RECURSE ${BUILD_DIR})
