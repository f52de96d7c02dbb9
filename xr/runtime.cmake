# The headset runtime: settings and loaders, stereo cameras, hand and head tracking components,
# and the simulated headset.
find_package(nlohmann_json REQUIRED)
list(APPEND XR_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/loader_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/head_pose_driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim/timeline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim/simulated_headset.cpp)
list(APPEND XR_DEPS engine_input engine_render)
list(APPEND XR_PRIVATE_DEPS nlohmann_json::nlohmann_json)
