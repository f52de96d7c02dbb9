# Tests of the headset runtime, the hand and head components and the simulated headset.
mindful_test(xr_runtime_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/runtime/timeline_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/runtime/loader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/runtime/tracking_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/runtime/stereo_test.cpp
  DEPS xr)
