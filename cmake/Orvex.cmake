# Shared build helpers.

# Adds every direct child folder of the current source folder that has a CMakeLists.txt,
# so a new module or test folder needs no edit of its parent.
function(orvex_add_subdirectories)
    file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
           AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# Precompiled headers: the Qt and standard headers nearly every file includes. A build's time is
# mostly the parsing of them; each larger module compiles them once, the tests share one.
option(ORVEX_PCH "Precompile the common headers" ON)
set(ORVEX_PCH_HEADERS <QObject> <QString> <QStringList> <QList> <QHash> <QVariant>
    <QDateTime> <QTimer> <functional> <memory> <vector>)
set(ORVEX_PCH_WIDGET_HEADERS <QWidget> <QDialog> <QLabel> <QPushButton>)
if(ORVEX_PCH AND NOT TARGET orvex_test_pch)
    # Made like a test program, so that every test can use it as it is: Qt's core headers only
    # (not every test has a window), and not QtTest, whose headers depend on each test's folder.
    file(WRITE ${CMAKE_BINARY_DIR}/orvex_test_pch.cpp "int main() { return 0; }\n")
    add_executable(orvex_test_pch ${CMAKE_BINARY_DIR}/orvex_test_pch.cpp)
    target_link_libraries(orvex_test_pch PRIVATE Qt6::Core)
    target_precompile_headers(orvex_test_pch PRIVATE ${ORVEX_PCH_HEADERS} <QDir> <QFile>
                              <QTemporaryDir> <QElapsedTimer> <QCoreApplication>)
    set_target_properties(orvex_test_pch PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools-bin AUTOMOC OFF AUTOUIC OFF)
endif()

# orvex_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [LABELS l ...] [TIMEOUT s])
# One QtTest executable, registered with ctest; widgets run on the offscreen platform.
function(orvex_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    # Helpers shared by the suites (tests/TestTexts.h ...).
    target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    if(ORVEX_PCH)
        target_precompile_headers(${T_NAME} REUSE_FROM orvex_test_pch)
    endif()
    target_compile_definitions(${T_NAME} PRIVATE
        ORVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORVEX_BIN_DIR="${ORVEX_BIN_DIR}")
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        # Nothing a test sends may leave this machine.
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVEX_BIN_DIR=${ORVEX_BIN_DIR};ORVEX_SQL_BROWSER_TARGETS=127.0.0.1"
        LABELS "${T_LABELS}")
endfunction()

# orvex_add_module(target [LIBS lib ...] [EXCLUDE folder ...])
# A static library of every .cpp/.ui under the current folder (sub-folders included), less the
# EXCLUDE sub-folders (a library of their own).
function(orvex_add_module target)
    cmake_parse_arguments(M "" "" "LIBS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    foreach(folder IN LISTS M_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
    endforeach()
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(sources)
        file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
             ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui
             ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
        foreach(folder IN LISTS M_EXCLUDE)
            list(FILTER all EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
        endforeach()
        add_library(${target} STATIC ${all})
        # Every room (sub-folder) of the module is on the include path and on the form search
        # path, so a header or a form ("ui_X.h") is named by its file name wherever it lives in
        # the module.
        set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
        foreach(file IN LISTS all)
            get_filename_component(dir ${file} DIRECTORY)
            list(APPEND dirs ${dir})
        endforeach()
        list(REMOVE_DUPLICATES dirs)
        target_include_directories(${target} PUBLIC ${dirs})
        set_target_properties(${target} PROPERTIES AUTOUIC_SEARCH_PATHS "${dirs}")
        target_link_libraries(${target} PUBLIC ${M_LIBS})
        list(LENGTH sources count)
        if(ORVEX_PCH AND count GREATER_EQUAL 6)
            set(headers ${ORVEX_PCH_HEADERS})
            if("Qt6::Widgets" IN_LIST M_LIBS)
                list(APPEND headers ${ORVEX_PCH_WIDGET_HEADERS})
            endif()
            target_precompile_headers(${target} PRIVATE ${headers})
        endif()
    else()
        # A subsystem with no code yet still gives its dependants a target to link.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${M_LIBS})
    endif()
endfunction()

# orvex_form_folders(var folder ...): the folders below the given source folders (relative to
# the source root) that hold forms (.ui), for the AUTOUIC_SEARCH_PATHS of a test that reaches a
# form's widgets through its generated class.
function(orvex_form_folders var)
    set(dirs)
    foreach(folder IN LISTS ARGN)
        file(GLOB_RECURSE forms CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.ui)
        foreach(form IN LISTS forms)
            get_filename_component(dir ${form} DIRECTORY)
            list(APPEND dirs ${dir})
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES dirs)
    set(${var} ${dirs} PARENT_SCOPE)
endfunction()
