# Windows test programs run under Wine, in a fresh prefix inside the build tree that a
# setup test creates first.
set(WINE_TEST_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)

add_test(NAME wine_prefix
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/prepare-wine-prefix.sh ${WINE_TEST_PREFIX}
                 $<TARGET_FILE:fake_powershell>)
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix)

function(add_wine_test name target)
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES
        FIXTURES_REQUIRED wine_prefix
        ENVIRONMENT "LC_ALL=C.UTF-8;WINEPREFIX=${WINE_TEST_PREFIX};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=;XDG_DATA_HOME=${WINE_TEST_PREFIX}/xdg;TESVANE_LINK_FIXTURE=C:\\tesvane-link-fixture;TESVANE_FAKE_POWERSHELL_DIR=C:\\tesvane-fake-powershell")
endfunction()

# A Qt program finds its plugins beside itself, which under Wine needs a drive letter: the
# deployed folder is copied to drive C: of a plain prefix of its own (the window works on the
# whole drive, where the engine tests' links would be) and the program runs from there.
function(add_wine_deployed_test name folder program)
    set(prefix ${CMAKE_BINARY_DIR}/wineprefix-${name})
    set(drive_folder "${prefix}/drive_c/tesvane-tests/${name}")
    add_test(NAME ${name}_prefix
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/prepare-wine-prefix.sh ${prefix})
    set_tests_properties(${name}_prefix PROPERTIES FIXTURES_SETUP ${name}_prefix)
    add_test(NAME ${name}_deploy
             COMMAND ${CMAKE_COMMAND} -E copy_directory ${folder} ${drive_folder})
    set_tests_properties(${name}_deploy PROPERTIES
        FIXTURES_REQUIRED ${name}_prefix FIXTURES_SETUP ${name}_deployed)
    add_test(NAME ${name} COMMAND wine "C:\\tesvane-tests\\${name}\\${program}")
    set_tests_properties(${name} PROPERTIES
        FIXTURES_REQUIRED "${name}_prefix;${name}_deployed" WORKING_DIRECTORY ${drive_folder}
        # In Chinese: the log is written in the system's code page, and the tests read the
        # engine's Chinese messages from it.
        ENVIRONMENT "LC_ALL=zh_CN.UTF-8;WINEPREFIX=${prefix};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=;QT_QPA_FONTDIR=C:\\tesvane-tests\\${name}\\fonts")
endfunction()
