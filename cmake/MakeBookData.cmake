# cmake -P script: builds BookData.mdb from BookData.sql with the sqlcipher shell, keyed with the
# book-database password of Shelfwick.ini. The password is read here so that it never stands on a
# command line or in the build log.
file(STRINGS ${INI} lines)
set(section "")
set(password "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line MATCHES "^\\[(.*)\\]$")
    set(section "${CMAKE_MATCH_1}")
  elseif(section STREQUAL "BookDatabase" AND line MATCHES "^Password[ \t]*=[ \t]*\"?([^\"]*)\"?$")
    set(password "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT password MATCHES "^[a-z]+$")
  message(FATAL_ERROR "Shelfwick.ini: [BookDatabase] Password must be lower-case letters")
endif()

file(REMOVE ${OUT} ${OUT}.tmp)
file(READ ${SQL} schema)
file(WRITE ${OUT}.script "PRAGMA key = '${password}';\n${schema}\n")
execute_process(COMMAND ${SQLCIPHER_SHELL} -bail ${OUT}.tmp
                INPUT_FILE ${OUT}.script RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
file(REMOVE ${OUT}.script)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "sqlcipher failed making BookData.mdb: ${err}")
endif()
file(RENAME ${OUT}.tmp ${OUT})
