# The one date every release file records: SOURCE_DATE_EPOCH when the caller
# sets it (dpkg-buildpackage does, from debian/changelog), else the date of
# the latest entry in debian/changelog, else the time of the last commit.
# Setting it in the environment makes string(TIMESTAMP) give that date too,
# so a rebuild at another time writes the same bytes.
#
# Also checks that debian/changelog speaks of this version of the project.

set(changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
if(EXISTS ${changelog})
    file(STRINGS ${changelog} changelog_head LIMIT_COUNT 1)
    if(NOT changelog_head MATCHES "^coingame \\(([^)-]+)-[^)]+\\)")
        message(FATAL_ERROR "debian/changelog does not start with a coingame version: ${changelog_head}")
    endif()
    if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
        message(FATAL_ERROR "debian/changelog is at version ${CMAKE_MATCH_1}, the project at ${PROJECT_VERSION}")
    endif()
endif()

# Seconds since 1970 of a changelog trailer's date, as in
# " -- Name <mail>  Sun, 13 Dec 2026 12:00:00 +0000".
function(changelog_epoch trailer out)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    if(NOT trailer MATCHES
       "  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([-+])([0-9][0-9])([0-9][0-9])$")
        message(FATAL_ERROR "debian/changelog has no date in its first trailer: ${trailer}")
    endif()
    set(day ${CMAKE_MATCH_1})
    list(FIND months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1")
    set(year ${CMAKE_MATCH_3})
    math(EXPR clock "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
    math(EXPR offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
    # Days since 1970-01-01 of a proleptic Gregorian date, counted from March
    # so that the leap day ends the year.
    if(month LESS_EQUAL 2)
        math(EXPR year "${year} - 1")
        math(EXPR month "${month} + 9")
    else()
        math(EXPR month "${month} - 3")
    endif()
    math(EXPR era "${year} / 400")
    math(EXPR year_of_era "${year} - ${era} * 400")
    math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
    math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
    math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
    math(EXPR epoch "${days} * 86400 + ${clock} - ${offset}")
    set(${out} ${epoch} PARENT_SCOPE)
endfunction()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(COINGAME_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
elseif(EXISTS ${changelog})
    file(STRINGS ${changelog} changelog_trailers REGEX "^ -- ")
    list(GET changelog_trailers 0 trailer)
    changelog_epoch("${trailer}" COINGAME_SOURCE_DATE_EPOCH)
else()
    find_package(Git QUIET)
    if(Git_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE COINGAME_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if(NOT COINGAME_SOURCE_DATE_EPOCH)
        string(TIMESTAMP COINGAME_SOURCE_DATE_EPOCH "%s" UTC)
    endif()
endif()
set(ENV{SOURCE_DATE_EPOCH} ${COINGAME_SOURCE_DATE_EPOCH})
string(TIMESTAMP COINGAME_RELEASE_DATE "%Y-%m-%d" UTC)
if(EXISTS ${changelog})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
endif()
