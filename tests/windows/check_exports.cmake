# Lists the names zvp.dll exports (objdump -p) and fails unless they are
# exactly the eight ZVP_ functions.
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump could not read ${LIBRARY}")
endif()
# The name pointer table: lines "\t[   n] Name" after its heading, up to the
# blank line that ends it.
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${LIBRARY} exports nothing")
endif()
string(SUBSTRING "${dump}" ${start} -1 table)
string(FIND "${table}" "\n\n" end)
string(SUBSTRING "${table}" 0 ${end} table)
string(REGEX MATCHALL "\\[ *[0-9]+\\] [A-Za-z_][A-Za-z0-9_@]*" entries "${table}")
set(names)
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${entry}")
  list(APPEND names ${name})
endforeach()
list(SORT names)
set(expected ZVP_ChangeCOMTimeout ZVP_ChangeZVPTimeout_T1 ZVP_CloseLink ZVP_Connect
    ZVP_InitMbox ZVP_OpenLink ZVP_ProcessMessage ZVP_ResetLink)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "zvp.dll exports [${names}], expected [${expected}]")
endif()
message(STATUS "zvp.dll exports exactly: ${names}")
