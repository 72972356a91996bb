# The program kaptor: main(), the single-instance guard, the application object with its error
# report, the hidden main window with the tray icon and menu, the help window. Everything but
# main() is the library kaptor_shell, which the widget tests link as well.
add_library(kaptor_shell STATIC
  IErrorReport.h
  IHotKey.h
  TCommandLine.cpp
  TCommandLine.h
  TErrorReport.cpp
  TErrorReport.h
  TFileDescriptor.cpp
  TFileDescriptor.h
  THelpWindow.cpp
  THelpWindow.h
  TKaptorApplication.cpp
  TKaptorApplication.h
  TKaptorMainForm.cpp
  TKaptorMainForm.h
  TLinuxPorts.cpp
  TLinuxPorts.h
  TNoViewerChain.h
  TPrintScreenKey.cpp
  TPrintScreenKey.h
  TSignalWatcher.cpp
  TSignalWatcher.h
  TSingleInstance.cpp
  TSingleInstance.h
)
target_include_directories(kaptor_shell PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(kaptor_shell PRIVATE KAPTOR_VERSION="${KAPTOR_VERSION}")
target_link_libraries(kaptor_shell PUBLIC kaptor_engine kaptor_platform kaptor_trayicon kaptor_dialogs
                                          Qt6::Widgets)

add_executable(kaptor main.cpp)
target_compile_definitions(kaptor PRIVATE KAPTOR_VERSION="${KAPTOR_VERSION}")
target_link_libraries(kaptor PRIVATE kaptor_shell kaptor_resources)
# build/kaptor, with its help file beside it, where the help command looks for it.
set_target_properties(kaptor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/Kaptor.hlp
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/resources/Kaptor.hlp
          ${CMAKE_BINARY_DIR}/Kaptor.hlp
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/Kaptor.hlp
  COMMENT "Kaptor.hlp beside kaptor")
add_custom_target(kaptor_help ALL DEPENDS ${CMAKE_BINARY_DIR}/Kaptor.hlp)
add_dependencies(kaptor kaptor_help)
