# Fails when a lower folder of src/ includes a header of a higher one. From the bottom up:
# platform/ and shared/ (the stand-ins and what every window shares), then catalogue/ and
# accounts/ (the two subsystems), then app/ (the program's start-up, which builds both top windows).
# Run as a test: cmake -DSOURCE_DIR=<repo> -P CheckLayers.cmake
set(higher_than_platform catalogue accounts app)
set(higher_than_shared catalogue accounts app)
set(higher_than_catalogue app)
set(higher_than_accounts app)

set(violations "")
foreach(layer platform shared catalogue accounts)
  file(GLOB_RECURSE files "${SOURCE_DIR}/src/${layer}/*.h" "${SOURCE_DIR}/src/${layer}/*.cpp")
  foreach(file ${files})
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      foreach(higher ${higher_than_${layer}})
        if(line MATCHES "\"${higher}/")
          file(RELATIVE_PATH where "${SOURCE_DIR}" "${file}")
          list(APPEND violations "${where}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "A lower folder includes a higher one:\n  ${text}")
endif()
message(STATUS "Folders of src/ include only their own and lower ones.")
