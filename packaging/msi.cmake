# Builds the Windows installer OUTPUT with Debian's wixl from the folder FILES
# (coingame.exe, how-to-play.txt, LICENSE.txt) and the icon ICON, for
# VERSION, dated SOURCE_DATE_EPOCH: the same files, version and date give the
# same bytes.
#
#   cmake -DFILES=dir -DICON=coingame.ico -DVERSION=1.0.0 -DSOURCE_DATE_EPOCH=1797163200 \
#         -DOUTPUT=coingame-1.0.0-x64.msi -P packaging/msi.cmake
find_program(WIXL wixl)
find_program(MSIBUILD msibuild)
if(NOT WIXL OR NOT MSIBUILD)
    message(FATAL_ERROR "The Windows installer needs wixl and msibuild (Debian packages wixl and msitools).")
endif()
# The system's own Python, which has the system's olefile (Debian package python3-olefile).
find_program(SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

# The installer's Japanese texts, each written once here.
set(NAME "コインゲーム")
set(SHORTCUT_DESCRIPTION "コインを賭けて遊ぶテキストゲーム")
set(DOWNGRADE_MESSAGE "より新しいコインゲームがインストールされています。 A newer version of this game is already installed.")

# Fixed for ever: every version of the game is an upgrade of the others.
set(UPGRADE_CODE B6AF1A73-C3B9-4E5A-B975-D35408CE37B6)
# Each version its own product code, and each package its own package code,
# derived rather than drawn so that a rebuild gives the same ones.
string(UUID PRODUCT_CODE NAMESPACE ${UPGRADE_CODE} NAME "product ${VERSION}" TYPE SHA1 UPPER)
# wixl finds the files only in the folder it runs in.
get_filename_component(OUTPUT ${OUTPUT} ABSOLUTE)
set(ROOT ${OUTPUT}.files)
file(REMOVE_RECURSE ${ROOT})
file(COPY ${FILES}/coingame.exe ${FILES}/how-to-play.txt ${FILES}/LICENSE.txt ${ICON} DESTINATION ${ROOT})
# The cabinet records each file's time.
file(GLOB files ${ROOT}/*)
execute_process(COMMAND touch -d @${SOURCE_DATE_EPOCH} ${files} COMMAND_ERROR_IS_FATAL ANY)
set(package_inputs "${VERSION}")
foreach(name IN ITEMS coingame.exe how-to-play.txt LICENSE.txt coingame.ico)
    file(SHA256 ${ROOT}/${name} hash)
    string(APPEND package_inputs " ${name} ${hash}")
endforeach()
file(SHA256 ${CMAKE_CURRENT_LIST_DIR}/coingame.wxs.in hash)
string(UUID PACKAGE_CODE NAMESPACE ${UPGRADE_CODE} NAME "package ${package_inputs} ${hash}" TYPE SHA1 UPPER)

configure_file(${CMAKE_CURRENT_LIST_DIR}/coingame.wxs.in ${ROOT}/coingame.wxs @ONLY)
# The cabinet's times are local ones.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${WIXL} -a x64 -o ${OUTPUT} coingame.wxs
    WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "wixl failed")
endif()

# wixl writes its tables in a code page without Japanese, which loses every
# Japanese text; set the database's code page to 932 and write them again.
file(WRITE ${ROOT}/_ForceCodepage.idt "\r\n\r\n932\t_ForceCodepage\r\n")
execute_process(COMMAND ${MSIBUILD} ${OUTPUT} -i ${ROOT}/_ForceCodepage.idt
    -q "UPDATE `Property` SET `Value` = '${NAME}' WHERE `Property` = 'ProductName'"
    -q "UPDATE `Feature` SET `Title` = '${NAME}' WHERE `Feature` = 'Game'"
    -q "UPDATE `Shortcut` SET `Name` = '${NAME}', `Description` = '${SHORTCUT_DESCRIPTION}' WHERE `Shortcut` = 'StartMenu'"
    -q "UPDATE `LaunchCondition` SET `Description` = '${DOWNGRADE_MESSAGE}' WHERE `Condition` = 'NOT WIX_DOWNGRADE_DETECTED'"
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "msibuild failed")
endif()

# wixl draws the package code and stamps the summary with the time it runs.
execute_process(COMMAND ${SYSTEM_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/../tools/set-msi-summary ${OUTPUT}
    --package-code "{${PACKAGE_CODE}}" --date ${SOURCE_DATE_EPOCH} --template "x64;1041"
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "set-msi-summary failed")
endif()
file(REMOVE_RECURSE ${ROOT})
