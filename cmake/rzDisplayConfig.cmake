# find_package(rzDisplay) from an installed prefix: the imported target rzDisplay::rzDisplay
# is the DLL (bin/), its import library (lib/) and the header (include/).
if(NOT WIN32)
  set(rzDisplay_FOUND FALSE)
  set(rzDisplay_NOT_FOUND_MESSAGE "rzDisplay is a Windows x86-64 DLL; this build does not target Windows")
  return()
endif()

# This file lies in PREFIX/lib/cmake/rzDisplay.
get_filename_component(_rzDisplay_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET rzDisplay::rzDisplay)
  add_library(rzDisplay::rzDisplay SHARED IMPORTED)
  set_target_properties(rzDisplay::rzDisplay PROPERTIES
    IMPORTED_LOCATION "${_rzDisplay_prefix}/bin/rzDisplay.dll"
    IMPORTED_IMPLIB "${_rzDisplay_prefix}/lib/librzDisplay.dll.a"
    INTERFACE_INCLUDE_DIRECTORIES "${_rzDisplay_prefix}/include")
endif()
unset(_rzDisplay_prefix)
