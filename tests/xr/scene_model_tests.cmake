mindful_test(xr_scene_model_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/scene_model_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/room_set_test.cpp
  DEPS xr)
