# The ThreadSanitizer build (-DQUORVEL_SANITIZE_THREAD=ON): every program it makes, the built quorvel,
# the tests and the fuzz replay, links quorvel_tsan_support (tests/tsan), whose definitions must come
# before those of the runtime and of Qt's libraries. Libraries and modules do not: the program they
# are loaded into has them.
function(quorvel_link_thread_sanitizer_support)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/tsan ${PROJECT_BINARY_DIR}/tests/tsan-support)
  quorvel_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_libraries(${target} PRIVATE quorvel_tsan_support)
    endif()
  endforeach()
endfunction()
