# The editor in a web page, driven in a headless browser (tests/web/run.sh).
# It builds build-web/ itself, so it is skipped (exit code 77) where
# emscripten, chromium, node or npm is missing.
add_test(NAME web_page
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/web/run.sh ${CMAKE_BINARY_DIR} $<TARGET_FILE:zuvrol>)
set_tests_properties(web_page PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
