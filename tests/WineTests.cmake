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
