# Fails when a file of device/, server/ or download/ includes a header of ui/, a form header or
# a widget class, or names one.
set(offences "")
foreach(room device server download)
    file(GLOB_RECURSE sources ${QZM_SOURCE_DIR}/${room}/*.h ${QZM_SOURCE_DIR}/${room}/*.cpp)
    foreach(source ${sources})
        file(STRINGS ${source} lines REGEX
            "#include [<\"](ui/|ui_|QtWidgets|QWidget|QMainWindow|QMessageBox|QDialog|QLabel|QPushButton|QApplication>)|(^|[^A-Za-z_])(QWidget|QMainWindow|QMessageBox|QDialog|QLabel|QPushButton|DeviceManager)([^A-Za-z_]|$)")
        foreach(line ${lines})
            string(APPEND offences "${source}: ${line}\n")
        endforeach()
    endforeach()
endforeach()
if(offences)
    message(FATAL_ERROR "Below the window, these lines reach it:\n${offences}")
endif()
message(STATUS "device/, server/ and download/ reach no window")
