# Shared build settings of every Orvalis target.

set(ORVALIS_WARNINGS -Wall -Wextra)

# Each area is a shared library: let the compiler inline and call the
# area's own functions directly, as it would in an executable.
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

# Shared libraries that leave a symbol undefined do not link. Clang leaves
# its sanitizer and fuzzer runtimes to the executable: there the check is off.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (ORVALIS_ASAN OR ORVALIS_TSAN OR ORVALIS_FUZZ))
  set(ORVALIS_NO_UNDEFINED OFF)
else()
  set(ORVALIS_NO_UNDEFINED ON)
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

# The tests' precompiled header: the same, with QtTest and what tests use most.
add_library(orvalis_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_dummy.cpp)
target_link_libraries(orvalis_test_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Test
  PkgConfig::PORTAUDIO PkgConfig::SNDFILE PkgConfig::SAMPLERATE PkgConfig::RTMIDI PkgConfig::LIBFTDI
  Threads::Threads)
target_compile_options(orvalis_test_pch PRIVATE ${ORVALIS_WARNINGS})
set_target_properties(orvalis_test_pch PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE OFF)
target_precompile_headers(orvalis_test_pch PRIVATE
  <QObject> <QString> <QStringList> <QVariant> <QHash> <QMap> <QList> <QPointer>
  <QJsonObject> <QJsonArray> <QJsonValue> <QWidget> <QDebug> <QLoggingCategory>
  <QTest> <QSignalSpy> <QApplication> <QTemporaryDir> <QJsonDocument> <QFile> <QDir>
  <QSettings> <QTimer> <QRegularExpression> <QPushButton> <QLabel> <QLineEdit> <QComboBox>
  <QAction> <QMouseEvent> <QVBoxLayout>
)
if(CCACHE_PROGRAM)
  target_compile_options(orvalis_test_pch PRIVATE -fpch-preprocess)
endif()

function(orvalis_use_test_pch target)
  target_precompile_headers(${target} REUSE_FROM orvalis_test_pch)
  if(CCACHE_PROGRAM)
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()

function(orvalis_use_pch target)
  target_precompile_headers(${target} REUSE_FROM orvalis_pch)
  if(CCACHE_PROGRAM)
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()

# orvalis_add_area(area [LINKS areas...] [PACKAGES targets...]): the sources
# of src/<area>/ as the shared library orvalis_<area> (alias orvalis::<area>),
# linked to the areas below it that it uses and to the outside libraries it
# calls. A symbol that none of them defines fails the link, so a call that
# runs up to a higher area cannot build. Tests and tools link the libraries
# instead of each carrying a copy of the program (a sanitizer build would
# need hundreds of megabytes per test program).
function(orvalis_add_area area)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINKS;PACKAGES")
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
    target_link_libraries(${target} PUBLIC orvalis_${below})
  endforeach()
  target_link_libraries(${target} PUBLIC ${arg_PACKAGES})
  if(ORVALIS_NO_UNDEFINED)
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
  endif()
  orvalis_use_pch(${target})
  set_property(GLOBAL APPEND PROPERTY ORVALIS_AREAS ${area})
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
