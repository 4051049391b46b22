# Shared build settings of every Orvalis target.

set(ORVALIS_WARNINGS -Wall -Wextra)

# The program's code lives in one shared library: let the compiler inline and
# call its own functions directly, as it would in an executable.
add_compile_options(-fno-semantic-interposition)

if(ORVALIS_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

option(ORVALIS_ASAN "Build with AddressSanitizer (leak detection included) and UndefinedBehaviorSanitizer" OFF)
if(ORVALIS_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Coverage for libFuzzer in every library; only the fuzz program links the
# fuzzer's main (tests/CMakeLists.txt). Undefined behaviour stops the run.
option(ORVALIS_FUZZ "Build the libFuzzer programs (clang only) with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ORVALIS_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ORVALIS_FUZZ needs clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# One precompiled header, reused by every library, test and tool.
# Only a few single Qt headers: an umbrella header makes a huge PCH.
add_library(orvalis_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_dummy.cpp)
# Same libraries as the areas, so the PCH is built with the same defines.
target_link_libraries(orvalis_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets
  PkgConfig::PORTAUDIO PkgConfig::SNDFILE PkgConfig::SAMPLERATE PkgConfig::RTMIDI PkgConfig::LIBFTDI
  Threads::Threads)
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

function(orvalis_use_pch target)
  target_precompile_headers(${target} REUSE_FROM orvalis_pch)
  if(CCACHE_PROGRAM)
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()

# orvalis_add_library(name folders...): every source of the given src/
# folders in one shared library. Tests and tools link it instead of each
# carrying a copy of the program (a sanitizer build would need hundreds of
# megabytes per test program).
function(orvalis_add_library name)
  set(sources "")
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp
      ${PROJECT_SOURCE_DIR}/src/${folder}/*.h
      ${PROJECT_SOURCE_DIR}/src/${folder}/*.ui)
    list(APPEND sources ${folder_sources})
  endforeach()
  add_library(${name} SHARED ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${ORVALIS_WARNINGS})
  target_link_libraries(${name} PUBLIC
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Multimedia Qt6::MultimediaWidgets
    Qt6::Network Qt6::SerialPort Qt6::Concurrent Qt6::Svg
    PkgConfig::PORTAUDIO PkgConfig::SNDFILE PkgConfig::SAMPLERATE PkgConfig::RTMIDI PkgConfig::LIBFTDI
    Threads::Threads)
  orvalis_use_pch(${name})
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
