# The room scene model service: anchors of the rooms read from JSON room files in data/rooms/.
find_package(nlohmann_json REQUIRED)
set(SCENE_MODEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/scene_model/anchor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene_model/room_set.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene_model/scene_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene_model/scene_store.cpp)
# Where the default room lives; only the room reader needs it.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/scene_model/room_set.cpp
  PROPERTIES COMPILE_DEFINITIONS "MINDFUL_DATA_DIR=\"${PROJECT_SOURCE_DIR}/data\"")
list(APPEND XR_SOURCES ${SCENE_MODEL_SOURCES})
list(APPEND XR_PRIVATE_DEPS nlohmann_json::nlohmann_json)
