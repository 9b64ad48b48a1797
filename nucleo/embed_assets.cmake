# prismotron_embed_assets(<target> <folder> <symbol>): builds a static library <target>
# whose function nucleo::<symbol>() returns the table of every file under <folder>.
function(prismotron_embed_assets target folder symbol)
  set(out_s "${CMAKE_CURRENT_BINARY_DIR}/${symbol}_data.S")
  set(out_cpp "${CMAKE_CURRENT_BINARY_DIR}/${symbol}_table.cpp")
  set(script "${PROJECT_SOURCE_DIR}/tools/embed_assets.py")
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # run at configure time so the outputs exist, and before every build so new files are seen
  execute_process(COMMAND ${Python3_EXECUTABLE} ${script} ${folder} ${out_s} ${out_cpp} ${symbol})
  add_custom_target(${target}_scan
    COMMAND ${Python3_EXECUTABLE} ${script} ${folder} ${out_s} ${out_cpp} ${symbol}
    BYPRODUCTS ${out_s} ${out_cpp}
    COMMENT "Embedding ${folder}")
  set_source_files_properties(${out_s} PROPERTIES LANGUAGE ASM)
  add_library(${target} STATIC ${out_s} ${out_cpp})
  add_dependencies(${target} ${target}_scan)
  target_link_libraries(${target} PUBLIC nucleo)
endfunction()
