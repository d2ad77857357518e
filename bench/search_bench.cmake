# The whole-search benchmark, search_bench: it drives the window (Qt) and
# serves its pages from the tests' loopback server, and its bare fetch calls
# libcurl directly; it also runs the scripted peer
# (scripted_peer.py, Python's standard library only). Its source is not named *_bench.cc, so the
# plain benchmark loop leaves it to this file. Without the window there is
# nothing to measure.
if(NOT TARGET zarvo_app OR NOT TARGET zarvo_test_support)
  return()
endif()
find_package(benchmark REQUIRED)
find_package(CURL REQUIRED)
find_package(PkgConfig REQUIRED)
add_executable(search_bench ${CMAKE_CURRENT_LIST_DIR}/search_window_benchmark.cc)
target_link_libraries(search_bench PRIVATE zarvo_app zarvo_test_support benchmark::benchmark CURL::libcurl)
# The scripted peer it compares against, run with python3 from the source tree.
target_compile_definitions(search_bench PRIVATE ZARVO_SCRIPTED_PEER="${CMAKE_CURRENT_LIST_DIR}/scripted_peer.py")
