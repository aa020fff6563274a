# SPDX-License-Identifier: MIT
# The layers point one way: each folder includes only itself and the folders below it,
# and terminal/ nothing but itself and the C++ standard library (no system header, so no
# operating-system call). Run as a test: cmake -DSOURCE_DIR=... -P check_layers.cmake
cmake_minimum_required(VERSION 3.20)
set(below_terminal "terminal")
set(below_platform "terminal;platform")
set(below_dropfiles "terminal;platform;dropfiles")
set(below_screen "terminal;platform;dropfiles;screen;lintel")
set(below_framework "terminal;platform;dropfiles;screen;framework;lintel")
# The kit's public face: its headers stand alone (screen/ and framework/ include the
# types and constants they declare), its sources reach down into the framework; the
# doors on it see the public face only.
set(below_kit "terminal;platform;dropfiles;screen;framework;lintel")
set(below_include/lintel "lintel")
set(below_door "door;lintel")
set(below_examples/oneliners "lintel")

set(faults "")
foreach(layer terminal platform dropfiles screen framework kit include/lintel door examples/oneliners)
  file(GLOB files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^#include ")
    foreach(line ${includes})
      if(line MATCHES "^#include \"([^/\"]+)/")
        if(NOT CMAKE_MATCH_1 IN_LIST below_${layer})
          string(APPEND faults "${file}: ${line}\n")
        endif()
      elseif(layer STREQUAL "terminal" AND line MATCHES "^#include <[^>]*\\.h>")
        string(APPEND faults "${file}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes against the layers:\n${faults}")
endif()
