# What `cmake --install` puts in place. The tree can be moved: everything is found by relative paths.

set(stand_in_folder lib/lanprobe-stand-in)
set_target_properties(lanprobe-host PROPERTIES INSTALL_RPATH $ORIGIN/../lib)
set_target_properties(lanprobe PROPERTIES INSTALL_RPATH "$ORIGIN;$ORIGIN/../${stand_in_folder}")
# The build tree has the same layout. Built with its build tree's path, each would be padded to the
# length of the path above, and the dynamic loader reads the padding as empty entries, which name
# the working directory: a process started there would look for its libraries there first.
set_target_properties(lanprobe-host lanprobe PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
configure_file(cmake/lanprobe.pc.in lanprobe.pc @ONLY)

install(TARGETS lanprobe zelcommon lanprobe-host
        LIBRARY DESTINATION lib COMPONENT lanprobe
        RUNTIME DESTINATION bin COMPONENT lanprobe)
install(FILES include/lanprobe.h DESTINATION include COMPONENT lanprobe)
install(FILES ${PROJECT_BINARY_DIR}/lanprobe.pc DESTINATION lib/pkgconfig COMPONENT lanprobe)

# The stand-in for Broadcom's library has a folder of its own, so it overwrites nothing. It is left
# out where the vendor's library is present, which it would hide.
install(CODE "set(stand_in_folder ${stand_in_folder})" COMPONENT bmapi-stand-in)
install(CODE [[
  set(library $<TARGET_SONAME_FILE_NAME:bmapi>)
  execute_process(COMMAND /sbin/ldconfig -p OUTPUT_VARIABLE known_libraries ERROR_QUIET)
  string(FIND "${known_libraries}" ${library} place)
  if(place GREATER -1 OR EXISTS "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/${library}")
    message(STATUS "Broadcom's ${library} is present: its stand-in is not installed")
  else()
    file(INSTALL "$<TARGET_FILE:bmapi>" DESTINATION "${CMAKE_INSTALL_PREFIX}/${stand_in_folder}"
         TYPE SHARED_LIBRARY)
  endif()
]] COMPONENT bmapi-stand-in)
