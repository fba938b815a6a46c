# With GoogleTest and Python out of sight, the game alone configures and
# builds, and asking for the tests fails with a message that names them.
file(REMOVE_RECURSE ${WORK_DIR})
set(hidden -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON -DCOINGAME_BENCHMARKS=OFF
    -DCOINGAME_DESKTOP=OFF)

# Without the tests nothing looks for the packages hidden: CMake is told not
# to warn of that.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/game ${hidden} -DCOINGAME_TESTS=OFF
            --no-warn-unused-cli
    RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
    message(FATAL_ERROR "the game does not configure without the test tools")
endif()
# A make of its own: under another's jobs (dh_auto_test runs CTest from
# make) it would give up that make's job server, and say so.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS
            ${CMAKE_COMMAND} --build ${WORK_DIR}/game --target coingame -j 2
    RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed OR NOT EXISTS ${WORK_DIR}/game/coingame)
    message(FATAL_ERROR "the game does not build without the test tools")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/tests ${hidden}
    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT failed)
    message(FATAL_ERROR "the tests configure without GoogleTest")
endif()
string(FIND "${errors}" "The tests need GoogleTest" named)
if(named EQUAL -1)
    message(FATAL_ERROR "configuring the tests without GoogleTest says:\n${errors}")
endif()
