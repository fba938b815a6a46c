# With COINGAME_LINT on, clang-tidy reads each of the game's own sources as
# it is compiled, with the checks that .clang-tidy names. Off by default: a
# distribution's build need not have clang-tidy.
option(COINGAME_LINT "Run clang-tidy over the game's sources as they are compiled" OFF)
if(NOT COINGAME_LINT)
    return()
endif()

find_program(CLANG_TIDY_PROGRAM clang-tidy REQUIRED)
set(lint_command ${CLANG_TIDY_PROGRAM} --quiet)

# A finding fails the build under the clang-tidy of each Debian release the
# project is tested on (12's and 13's). Every new version brings new checks
# and finds more with old ones: under any other, the findings are warnings,
# so that a newer clang-tidy never stops a build that those two pass.
set(COINGAME_LINT_TESTED_VERSIONS 14 19)
execute_process(COMMAND ${CLANG_TIDY_PROGRAM} --version
    OUTPUT_VARIABLE lint_version OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "LLVM version ([0-9]+)" lint_version "${lint_version}")
set(lint_version ${CMAKE_MATCH_1})
if(lint_version IN_LIST COINGAME_LINT_TESTED_VERSIONS)
    list(APPEND lint_command --warnings-as-errors=*)
else()
    message(WARNING "clang-tidy ${lint_version} is not one the project is tested with "
                    "(${COINGAME_LINT_TESTED_VERSIONS}): its findings are warnings, not errors")
endif()
# clang-tidy reads the include folders only from the command line itself.
set(CMAKE_CXX_USE_RESPONSE_FILE_FOR_INCLUDES OFF)
if(EMSCRIPTEN)
    # em++ names the target, the system root and the definitions it passes to
    # clang; the options for LLVM's code generator mean nothing to clang-tidy.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} --cflags
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(skip_next OFF)
    foreach(flag IN LISTS flags)
        if(skip_next)
            set(skip_next OFF)
        elseif(flag STREQUAL "-mllvm")
            set(skip_next ON)
        else()
            list(APPEND lint_command --extra-arg=${flag})
        endif()
    endforeach()
elseif(CMAKE_CROSSCOMPILING AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # clang reads the code for the cross compiler's target, with the C++
    # library and system headers that compiler uses; GCC's own intrinsic
    # headers are GCC's, and clang brings its own.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
        OUTPUT_VARIABLE target OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -xc++ -E -v -
        INPUT_FILE /dev/null OUTPUT_QUIET ERROR_VARIABLE search COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE ".*#include <...> search starts here:\n(.*)\nEnd of search list.*" "\\1" search "${search}")
    string(REPLACE "\n" ";" search "${search}")
    list(APPEND lint_command --extra-arg=--target=${target} --extra-arg=-nostdinc++)
    foreach(folder IN LISTS search)
        string(STRIP "${folder}" folder)
        if(NOT folder MATCHES "/gcc/[^/]+/[^/]+/include(-fixed)?$")
            list(APPEND lint_command --extra-arg=-isystem${folder})
        endif()
    endforeach()
endif()
set_target_properties(coingame_core coingame PROPERTIES CXX_CLANG_TIDY "${lint_command}")
