# Shared build settings of every Orvalis target.

set(ORVALIS_WARNINGS -Wall -Wextra)

# Debug information as line tables and function names: enough for
# backtraces, sanitizer reports and profilers, at two thirds of the
# compile time of full debug information.
if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  add_compile_options(-g1)
endif()

# Each area is a shared library: let the compiler inline and call the
# area's own functions directly, as it would in an executable.
add_compile_options(-fno-semantic-interposition)

if(ORVALIS_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

option(ORVALIS_ASAN "Build with AddressSanitizer (leak detection included) and UndefinedBehaviorSanitizer" OFF)
if(ORVALIS_ASAN)
  # -O1, the sanitizers' usual level: half the compile time of -O2.
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    add_compile_options(-O1)
  endif()
  # float-cast-overflow: a number from outside converted to an integer it
  # does not fit (gcc leaves it out of "undefined").
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# Coverage for libFuzzer in every library; only the fuzz program links the
# fuzzer's main (tests/CMakeLists.txt). Undefined behaviour stops the run.
option(ORVALIS_FUZZ "Build the libFuzzer programs (clang only) with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ORVALIS_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ORVALIS_FUZZ needs clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow
    -fno-sanitize-recover=undefined,float-cast-overflow
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# gold links a program in a quarter of the default linker's time.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=gold" ORVALIS_HAVE_GOLD)
if(ORVALIS_HAVE_GOLD AND NOT ORVALIS_FUZZ)
  add_link_options(-fuse-ld=gold)
endif()
# A changed area library does not relink the programs that load it.
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)

# Shared libraries that leave a symbol undefined do not link. Clang leaves
# its sanitizer and fuzzer runtimes to the executable: there the check is off.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (ORVALIS_ASAN OR ORVALIS_TSAN OR ORVALIS_FUZZ))
  set(ORVALIS_NO_UNDEFINED OFF)
else()
  set(ORVALIS_NO_UNDEFINED ON)
endif()

# The outside libraries, one set for every area: a precompiled header is
# used only where the definitions they bring are the same as when it was
# made. A library that does not call one does not depend on it at run time
# (the linker drops it).
add_library(orvalis_externals INTERFACE)
target_link_libraries(orvalis_externals INTERFACE
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::SerialPort Qt6::Multimedia Qt6::MultimediaWidgets Qt6::Concurrent
  PkgConfig::PORTAUDIO PkgConfig::JACK PkgConfig::SNDFILE PkgConfig::SAMPLERATE PkgConfig::RTMIDI PkgConfig::LIBFTDI
  Threads::Threads)
# What the libraries without widgets may use: no QtWidgets, so a widget
# header in their sources fails to compile.
add_library(orvalis_engine_externals INTERFACE)
target_link_libraries(orvalis_engine_externals INTERFACE
  Qt6::Core Qt6::Gui Qt6::Network Qt6::SerialPort PkgConfig::LIBFTDI Threads::Threads)

# moc reads our headers alone (cmake/moc-own-headers.sh.in): thirty times
# faster than through Qt's headers, with the same output.
get_target_property(ORVALIS_QT_MOC Qt6::moc LOCATION)
configure_file(${PROJECT_SOURCE_DIR}/cmake/moc-own-headers.sh.in
  ${PROJECT_BINARY_DIR}/moc-own-headers.sh @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(ORVALIS_MOC ${PROJECT_BINARY_DIR}/moc-own-headers.sh)

# One precompiled header, reused by every library and tool.
# Only a few single Qt headers: an umbrella header makes a huge PCH.
add_library(orvalis_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_dummy.cpp)
target_link_libraries(orvalis_pch PUBLIC orvalis_externals)
target_compile_options(orvalis_pch PRIVATE ${ORVALIS_WARNINGS})
set_target_properties(orvalis_pch PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE OFF)
target_precompile_headers(orvalis_pch PRIVATE
  <QObject>
  <QString>
  <QStringList>
  <QVariant>
  <QHash>
  <QMap>
  <QList>
  <QPointer>
  <QJsonObject>
  <QJsonArray>
  <QJsonValue>
  <QWidget>
  <QDebug>
  <QLoggingCategory>
)
if(CCACHE_PROGRAM)
  target_compile_options(orvalis_pch PRIVATE -fpch-preprocess)
endif()

# The same for the libraries without widgets.
add_library(orvalis_engine_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_dummy.cpp)
target_link_libraries(orvalis_engine_pch PUBLIC orvalis_engine_externals)
target_compile_options(orvalis_engine_pch PRIVATE ${ORVALIS_WARNINGS})
set_target_properties(orvalis_engine_pch PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE OFF)
target_precompile_headers(orvalis_engine_pch PRIVATE
  <QObject> <QString> <QStringList> <QVariant> <QHash> <QMap> <QList> <QPointer>
  <QJsonObject> <QJsonArray> <QJsonValue> <QDebug> <QLoggingCategory>)
if(CCACHE_PROGRAM)
  target_compile_options(orvalis_engine_pch PRIVATE -fpch-preprocess)
endif()

# orvalis_use_pch(target [pch target]): the precompiled header of
# orvalis_pch, or of the one named. One that does not fit the source is an
# error, not a silent parse of every header.
function(orvalis_use_pch target)
  set(pch orvalis_pch)
  if(ARGC GREATER 1)
    set(pch ${ARGV1})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
  target_compile_options(${target} PRIVATE -Werror=invalid-pch)
  if(CCACHE_PROGRAM)
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()

# orvalis_add_area(area [NO_WIDGETS] [LINKS areas...]): the sources of
# src/<area>/ as the shared library orvalis_<area> (alias orvalis::<area>),
# linked to the areas below it that it uses and to the outside libraries. A
# symbol that none of them defines fails the link, so a call that runs up to
# a higher area cannot build. A NO_WIDGETS area compiles without QtWidgets
# and may link only areas that are NO_WIDGETS too. Tests and tools link the
# libraries instead of each carrying a copy of the program (a sanitizer
# build would need hundreds of megabytes per test program).
function(orvalis_add_area area)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_WIDGETS" "" "LINKS")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/${area}/*.cpp
    ${PROJECT_SOURCE_DIR}/src/${area}/*.h
    ${PROJECT_SOURCE_DIR}/src/${area}/*.ui)
  set(target orvalis_${area})
  add_library(${target} SHARED ${sources})
  add_library(orvalis::${area} ALIAS ${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${ORVALIS_WARNINGS})
  foreach(below IN LISTS arg_LINKS)
    if(arg_NO_WIDGETS)
      get_property(below_plain GLOBAL PROPERTY ORVALIS_NO_WIDGETS_${below})
      if(NOT below_plain)
        message(FATAL_ERROR "${area} has no widgets and cannot link ${below}")
      endif()
    endif()
    target_link_libraries(${target} PUBLIC orvalis_${below})
  endforeach()
  if(arg_NO_WIDGETS)
    target_link_libraries(${target} PUBLIC orvalis_engine_externals)
    set_property(GLOBAL PROPERTY ORVALIS_NO_WIDGETS_${area} ON)
  else()
    target_link_libraries(${target} PUBLIC orvalis_externals)
  endif()
  if(ORVALIS_NO_UNDEFINED)
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
  endif()
  if(arg_NO_WIDGETS)
    orvalis_use_pch(${target} orvalis_engine_pch)
  else()
    orvalis_use_pch(${target})
  endif()
  set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${ORVALIS_MOC})
  set_property(GLOBAL APPEND PROPERTY ORVALIS_AREAS ${area})
  set_property(GLOBAL PROPERTY ORVALIS_LINKS_${area} ${arg_LINKS})
endfunction()

# Icon, style sheets, templates and the compiled translations.
function(orvalis_add_resources target)
  set(dir ${ORVALIS_RESSOURCES_DIR})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS
    ${dir}/images/* ${dir}/image/* ${dir}/styles/* ${dir}/template/*)
  list(FILTER files EXCLUDE REGEX "/\\.[^/]*$")
  qt_add_resources(${target} orvalis_ressources PREFIX "/" BASE ${dir}
    OPTIONS --compress-algo zlib
    FILES ${files})
  # lupdate reads every source of the program, not only this target's.
  file(GLOB_RECURSE translated_sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.ui)
  qt_add_translations(${target}
    TS_FILES ${dir}/i18n/orvalis_en.ts ${dir}/i18n/orvalis_fr.ts
    SOURCES ${translated_sources}
    RESOURCE_PREFIX /i18n
    LUPDATE_OPTIONS -no-obsolete)
endfunction()
