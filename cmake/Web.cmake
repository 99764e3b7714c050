# The editor in a web page (scripts/web): the program's units and the web
# host compiled with emscripten into build-web/zuvrol.js and zuvrol.wasm,
# beside the page from web/. The data files and the console font are made by
# the native converters, so a native build tree is needed (ZUVROL_NATIVE_BUILD,
# with its zuvrol_data and zuvrol_console_font targets built).
set(ZUVROL_NATIVE_BUILD "" CACHE PATH "A native build tree holding the data files")
set(native_data ${ZUVROL_NATIVE_BUILD}/data)
set(native_font ${ZUVROL_NATIVE_BUILD}/generated/ConsoleFont16.cpp)
foreach(file ${native_data}/vtdflt.fnt ${native_data}/stdsipka.kur ${native_data}/Q8TXTCZ.DAT
             ${native_font})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: build the targets zuvrol_data and "
                        "zuvrol_console_font of the native build first (scripts/web does).")
  endif()
endforeach()

# -O2, not -Os: at a first visit the browser compiles every function when
# it is first called, and -O2's fewer, inlined calls reach the first frame
# about 8 ms sooner (the program's part of the start, 32 ms against 40 in
# a fresh profile) for 29 KiB more to download (241 KiB gzipped, the page's
# whole transfer); -O3 is no faster and larger, -Oz smaller and slower
# still (tests/web/start_trace.mjs measures the start's parts).
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

# Pieces of C++20 that emscripten 3.1.6's library lacks (web/compat/*).
target_include_directories(zuvrol_core SYSTEM BEFORE PUBLIC ${CMAKE_SOURCE_DIR}/web/compat)
target_include_directories(zuvrol_platform SYSTEM BEFORE PUBLIC ${CMAKE_SOURCE_DIR}/web/compat)

add_library(zuvrol_web_host STATIC
  host/Frame.cpp host/Headless.cpp host/Keys.cpp host/PollStep.cpp host/Script.cpp host/WebIndexedPng.cpp ${native_font})
target_include_directories(zuvrol_web_host PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(zuvrol_web_host PUBLIC zuvrol_core)
target_compile_options(zuvrol_web_host PRIVATE ${ZUVROL_STRICT_WARNINGS})

set(web_library ${CMAKE_SOURCE_DIR}/web/library.js)
# The page's entry points live in the executable itself, so that none is
# left out for want of a caller inside the program.
add_executable(zuvrol host/WebMain.cpp host/WebHost.cpp host/WebInput.cpp host/WebFiles.cpp host/WebImport.cpp)
target_link_libraries(zuvrol PRIVATE zuvrol_web_host)
target_compile_options(zuvrol PRIVATE ${ZUVROL_STRICT_WARNINGS})
set_target_properties(zuvrol PROPERTIES SUFFIX ".js" LINK_DEPENDS ${web_library})
target_link_options(zuvrol PRIVATE
  # The program polls in its own loop; ASYNCIFY lets each poll return to the
  # browser and come back. The saved stack must hold the deepest dialog.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144
  "-sASYNCIFY_IMPORTS=['zuvrol_web_wait','zuvrol_web_fetch']"
  # A function that calls through a pointer is taken to be able to sleep,
  # and so is every caller of it. These only call comparators, the
  # allocation's new-handler, the C library's stream writers and the
  # runtime's type tests, none of which returns to the browser; without
  # them every function that allocates or sorts would carry the code that
  # saves and restores its stack, which the browser compiles at the start.
  # (The link warns about a name that is no longer there, inlined since.)
  "-sASYNCIFY_REMOVE=['operator new*','void std::__2::__sort*','unsigned int std::__2::__sort*',\
'bool std::__2::__insertion_sort*','void std::__2::__inplace_merge*','std::__2::error_category::*',\
'std::__2::__fs::filesystem::*','__cxxabiv1::*','printf_core','__vfprintf_internal','__fwritex',\
'fflush','pop_arg','__shgetc']"
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  # The smaller allocator: the program's own heap is the machine's arena,
  # so the C++ side allocates little and seldom.
  -sMALLOC=emmalloc
  -sENVIRONMENT=web -lidbfs.js --js-library=${web_library}
  # One factory, ZuvrolProgram, that the page calls for every start: a
  # restart after the editor ended is a new instance, without a reload.
  -sMODULARIZE=1 -sEXPORT_NAME=ZuvrolProgram
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','addRunDependency','removeRunDependency','stringToUTF8','lengthBytesUTF8']"
  "SHELL:--embed-file \"${native_data}/vtdflt.fnt@/zuvrol/data/vtdflt.fnt\""
  "SHELL:--embed-file \"${native_data}/stdsipka.kur@/zuvrol/data/stdsipka.kur\""
  "SHELL:--embed-file \"${native_data}/Q8TXTCZ.DAT@/zuvrol/data/Q8TXTCZ.DAT\"")

# The page itself, copied beside the program; its scripts lose their
# comments and indentation on the way (tools/strip_js.py).
find_program(ZUVROL_PYTHON3 python3 REQUIRED)
set(web_page_files index.html page.css)
set(web_page_scripts layout.js drive.js page.js)
set(web_page_outputs)
foreach(file ${web_page_files})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${file} ${CMAKE_BINARY_DIR}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/${file} VERBATIM)
  list(APPEND web_page_outputs ${CMAKE_BINARY_DIR}/${file})
endforeach()
foreach(file ${web_page_scripts})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${file}
    COMMAND ${ZUVROL_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/strip_js.py ${CMAKE_SOURCE_DIR}/web/${file}
            ${CMAKE_BINARY_DIR}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/${file} ${CMAKE_SOURCE_DIR}/tools/strip_js.py VERBATIM)
  list(APPEND web_page_outputs ${CMAKE_BINARY_DIR}/${file})
endforeach()
add_custom_target(zuvrol_web_page ALL DEPENDS ${web_page_outputs})
