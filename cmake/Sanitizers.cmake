# The sanitizer builds (the asan and tsan presets): TESVANE_SANITIZE names the sanitizers,
# "address,undefined" or "thread"; every target, test helpers included, is built with them.
set(TESVANE_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread")

if(TESVANE_SANITIZE)
    # -O1 with line tables only: the reports still name each file and line, and the build
    # takes half the time of -O2 -g.
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
    add_compile_options(-fsanitize=${TESVANE_SANITIZE} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${TESVANE_SANITIZE})
    if(TESVANE_SANITIZE MATCHES "undefined")
        # Undefined behaviour ends the program, so the test it happens in fails.
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
    if(TESVANE_SANITIZE MATCHES "address")
        # The address sanitizer's checks make GCC see uninitialized reads where there are
        # none (in std::regex and std::variant moves), as GCC's manual warns; the native and
        # the Windows build still report real ones.
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
endif()
