# Runs the Windows test driver under Wine: cmake -DWINE=.. -DWINESERVER=.. -DPREFIX=.. -DDRIVER=..
#   -P run_under_wine.cmake. Creates the prefix on first use, and waits for Wine to wind down,
# so that no Wine process outlives the test.
foreach(var WINE WINESERVER PREFIX DRIVER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
if(NOT EXISTS "${DRIVER}")
  message(FATAL_ERROR "${DRIVER} is missing: build the project first")
endif()

set(ENV{WINEPREFIX} "${PREFIX}")
set(ENV{WINEARCH} "win64")
set(ENV{WINEDEBUG} "-all")
# No Mono or Gecko installers when the prefix is made, no window for the console programs.
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=d")
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})

if(NOT EXISTS "${PREFIX}/system.reg")
  message(STATUS "Creating the Wine prefix ${PREFIX}")
  execute_process(COMMAND "${WINE}" wineboot --init RESULT_VARIABLE boot OUTPUT_QUIET ERROR_QUIET)
  # Windows 10, which GetVersionEx hides from programs without a compatibility manifest (it
  # says 6.2 then): the driver checks that the release is read past that.
  execute_process(COMMAND "${WINE}" reg add "HKCU\\Software\\Wine" /v Version /d win10 /f OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND "${WINESERVER}" -w)
  if(NOT boot EQUAL 0 OR NOT EXISTS "${PREFIX}/system.reg")
    message(FATAL_ERROR "wineboot failed (${boot})")
  endif()
endif()

execute_process(COMMAND "${WINE}" "${DRIVER}" RESULT_VARIABLE result)
execute_process(COMMAND "${WINESERVER}" -w)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the Windows test driver failed (${result})")
endif()
