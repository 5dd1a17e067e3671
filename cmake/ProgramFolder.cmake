# Puts the files that the program reads from its own folder beside the executable:
# Shelfwick.ini (owner-only: it holds secrets), BookData.mdb (made from BookData.sql, encrypted with
# the ini's password), and whatever plain files resources/ ships for the folder.

set(SHELFWICK_INI_SOURCE ${CMAKE_SOURCE_DIR}/resources/Shelfwick.ini)
set(SHELFWICK_INI ${SHELFWICK_BIN_DIR}/Shelfwick.ini)
set(SHELFWICK_BOOKDATA ${SHELFWICK_BIN_DIR}/BookData.mdb)
set(SHELFWICK_BOOKDATA_SQL ${CMAKE_SOURCE_DIR}/resources/BookData.sql)

add_custom_command(OUTPUT ${SHELFWICK_INI}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SHELFWICK_BIN_DIR}
    COMMAND install -m 600 ${SHELFWICK_INI_SOURCE} ${SHELFWICK_INI}
    DEPENDS ${SHELFWICK_INI_SOURCE}
    COMMENT "Installing Shelfwick.ini (owner-only)")

add_custom_command(OUTPUT ${SHELFWICK_BOOKDATA}
    COMMAND ${CMAKE_COMMAND} -DSQLCIPHER_SHELL=${SQLCIPHER_SHELL} -DINI=${SHELFWICK_INI}
            -DSQL=${SHELFWICK_BOOKDATA_SQL} -DOUT=${SHELFWICK_BOOKDATA}
            -P ${CMAKE_SOURCE_DIR}/cmake/MakeBookData.cmake
    DEPENDS ${SHELFWICK_INI} ${SHELFWICK_BOOKDATA_SQL} ${CMAKE_SOURCE_DIR}/cmake/MakeBookData.cmake
    COMMENT "Making the encrypted BookData.mdb")

# Plain files copied as they are (the skin, the found sound, ...).
file(GLOB FOLDER_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/folder/*)
set(FOLDER_OUTPUTS)
foreach(f ${FOLDER_FILES})
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${SHELFWICK_BIN_DIR}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${SHELFWICK_BIN_DIR}/${name}
      DEPENDS ${f})
  list(APPEND FOLDER_OUTPUTS ${SHELFWICK_BIN_DIR}/${name})
endforeach()

add_custom_target(program_folder ALL DEPENDS ${SHELFWICK_INI} ${SHELFWICK_BOOKDATA} ${FOLDER_OUTPUTS})
add_dependencies(shelfwick program_folder)
