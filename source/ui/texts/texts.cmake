# The localized texts and paper-size menus, generated from the master table
# at build time. Included from source/CMakeLists.txt; sets
#   TEXT_TABLES_SOURCE  the LocalizedText tables (part of dscore)
#   PAPER_MENUS_RC      the menus 650 to 658 (PELTRADS and the tests)
#   TEXTS_GENERATED_DIR where both lie, with the tests' text_master.{h,cpp}
# and the target generated_texts, which tests outside this directory depend on.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(TEXTS_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated/texts CACHE INTERNAL "")
set(TEXT_TABLES_SOURCE ${TEXTS_GENERATED_DIR}/text_tables.cpp)
set(PAPER_MENUS_RC ${TEXTS_GENERATED_DIR}/paper_menus.rc)
set(_texts_dir ${CMAKE_CURRENT_LIST_DIR})

add_custom_command(
    OUTPUT ${TEXT_TABLES_SOURCE} ${PAPER_MENUS_RC}
           ${TEXTS_GENERATED_DIR}/text_master.h ${TEXTS_GENERATED_DIR}/text_master.cpp
    COMMAND Python3::Interpreter ${_texts_dir}/generate_texts.py
            --table ${_texts_dir}/texts.py
            --header ${_texts_dir}/../localized_text.h
            --out ${TEXTS_GENERATED_DIR}
    DEPENDS ${_texts_dir}/generate_texts.py ${_texts_dir}/texts.py ${_texts_dir}/../localized_text.h
    COMMENT "Generating the localized texts"
    VERBATIM)
add_custom_target(generated_texts DEPENDS ${TEXT_TABLES_SOURCE} ${PAPER_MENUS_RC}
                  ${TEXTS_GENERATED_DIR}/text_master.h ${TEXTS_GENERATED_DIR}/text_master.cpp)
