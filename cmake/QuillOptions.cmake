# Build options shared by every target of the project.

option(QUILL_WERROR "Treat compiler warnings as errors" OFF)
option(QUILL_SANITIZE "Build with AddressSanitizer and UBSan" OFF)
option(QUILL_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
option(QUILL_BENCH "Build the benchmarks" ON)

add_compile_options(-Wall -Wextra)
if(QUILL_WERROR)
  add_compile_options(-Werror)
endif()

if(QUILL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QUILL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUILL_FUZZ needs clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# quill_library(name SOURCES ... [DEPS ...])
# A static library whose headers are reached as "<folder>/<header>.h".
function(quill_library name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  quill_expose_folder(${name})
  if(L_DEPS)
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  endif()
endfunction()

# quill_expose_folder(target)
# A product target's headers are reached as "<folder>/<header>.h" through an
# include directory of the target's own that holds its folder alone (a link
# to it), so a target reaches the folders of the targets it links and no
# other: not the tests, not a layer above. Test-side libraries reach the
# whole tree, as the tests do.
function(quill_expose_folder name)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(folder MATCHES "^tests(/|$)")
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    return()
  endif()
  set(dir ${PROJECT_BINARY_DIR}/include-dirs/${name})
  get_filename_component(parent ${dir}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${dir}/${folder} SYMBOLIC)
  target_include_directories(${name} PUBLIC ${dir})
endfunction()

# quill_product_targets(FILE)
# Writes what the build declares of the product: for each library and
# program of each folder the build adds (but tests/), its name and folder,
# then its sources, links and object files, a line each. The include check
# and the state registry's test read the build's own targets from it, so a
# new folder, target or source is in their view without being named.
function(quill_product_targets file)
  set(text "")
  set(queue ${PROJECT_SOURCE_DIR})
  while(queue)
    list(POP_FRONT queue dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND queue ${subdirs})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
    if(folder STREQUAL "" OR folder MATCHES "^tests(/|$)")
      continue()
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
        continue()
      endif()
      string(APPEND text "target ${t} ${folder}\n")
      set_property(GLOBAL APPEND PROPERTY QUILL_PRODUCT_TARGET_NAMES ${t})
      get_target_property(srcs ${t} SOURCES)
      foreach(s ${srcs})
        cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE s)
        string(APPEND text "source ${s}\n")
      endforeach()
      # Links, and link options: libquillcore.so takes its archives whole
      # through options.
      get_target_property(links ${t} LINK_LIBRARIES)
      get_target_property(options ${t} LINK_OPTIONS)
      foreach(l ${links} ${options})
        if(NOT l MATCHES "-NOTFOUND$")
          # Written as the build has it, not evaluated.
          string(REPLACE "$<" "$<1:$><" l "${l}")
          string(APPEND text "link ${l}\n")
        endif()
      endforeach()
      string(APPEND text "$<$<BOOL:$<TARGET_OBJECTS:${t}>>:object $<JOIN:$<TARGET_OBJECTS:${t}>,\nobject >\n>")
    endforeach()
  endwhile()
  file(GENERATE OUTPUT ${file} CONTENT "${text}")
endfunction()

# quill_test(name [LONG] SOURCES ... [LIBS ...])
# A GoogleTest program registered with CTest. Not built in the fuzz tree.
# LONG: its tests take tens of seconds each, mostly waiting on the link's
# time-outs; CTest starts them first, so that they do not trail the run.
function(quill_test name)
  if(QUILL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "LONG" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set(cost 1)
  if(T_LONG)
    set(cost 100)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QUILL_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                                  COST ${cost})
endfunction()

# quill_fuzzer(name SOURCES ... [LIBS ...] [OPTIONS ...])
# A libFuzzer target; built only when QUILL_FUZZ is on. Its seed corpus,
# if any, is the folder tests/fuzz/corpus/<name>. OPTIONS go on its command
# line when run.sh runs it (e.g. -max_len=4096).
function(quill_fuzzer name)
  if(NOT QUILL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;OPTIONS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY QUILL_FUZZERS ${name})
  set_property(GLOBAL PROPERTY QUILL_FUZZER_OPTIONS_${name} "${F_OPTIONS}")
endfunction()

# quill_benchmark(name SOURCES ... [LIBS ...])
function(quill_benchmark name)
  if(QUILL_FUZZ OR NOT QUILL_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY QUILL_BENCHMARKS ${name})
endfunction()
