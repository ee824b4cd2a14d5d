# Included by the folders of the shipped programs (the installer, the uninstaller): their
# executables link with the win32 thread model's runtime where the toolchain has one. Their code
# uses no thread class of the library, so the thread model of the headers does not matter to it.
if(KESTRIN_PRODUCT_LINKER)
  string(REPLACE "<CMAKE_CXX_COMPILER>" "${KESTRIN_PRODUCT_LINKER}" CMAKE_CXX_LINK_EXECUTABLE
         "${CMAKE_CXX_LINK_EXECUTABLE}")
endif()

# A shipped program is optimised at link time, over all the code it links, in one partition (split
# ones each keep a copy of the local functions they share: 2.5 KB of the installer); its linker map
# (beside it, TARGET.map) says which library members it took, which the tests check.
function(kestrin_product_link target)
  target_link_options(${target} PRIVATE -flto=auto -flto-partition=one
                      "LINKER:-Map=$<TARGET_FILE_DIR:${target}>/${target}.map")
endfunction()

# The application manifest of a shipped program, for the build's processor (the assemblies it
# names must match the process): NAME.manifest.in becomes NAME.manifest beside the build's objects,
# where the resource compiler finds it for RC_SOURCE.
function(kestrin_product_manifest rc_source manifest)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${manifest}.in ${CMAKE_CURRENT_BINARY_DIR}/${manifest} @ONLY)
  set_property(SOURCE ${rc_source} APPEND PROPERTY INCLUDE_DIRECTORIES ${CMAKE_CURRENT_BINARY_DIR})
  set_property(SOURCE ${rc_source} APPEND PROPERTY OBJECT_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${manifest})
endfunction()
