# The linker's export lists, made from the one table of the library's C
# exports (api/exports/export_table.h): the version script of the shared
# library and the module definition of the DLL, which adds the rows of the
# Windows builds alone. Tests tie the table to the public header and to what
# each library really exports.
#
# vandrel_write_export_lists(<table header> <version script out> <definition out>)

# The names of the rows of one table macro of `text`, checked against the
# count its static_assert declares.
function(vandrel_export_rows text macro count_name out)
    # The table macro runs from its #define to its first line without a
    # continuation; each row there begins with X(name,
    string(REGEX MATCH "#define ${macro}\\(X\\)([^\n]*\\\\\n)*[^\n]*" block "${text}")
    string(REGEX MATCHALL "[ \t]X\\([A-Za-z_][A-Za-z0-9_]*," rows "${block}")
    set(names "")
    foreach(row IN LISTS rows)
        string(REGEX REPLACE "^[ \t]X\\(([A-Za-z0-9_]+),$" "\\1" name "${row}")
        list(APPEND names ${name})
    endforeach()
    string(REGEX MATCH "static_assert\\(${count_name} == ([0-9]+)" declared "${text}")
    set(declared ${CMAKE_MATCH_1})
    list(LENGTH names count)
    if(NOT declared OR NOT count EQUAL declared)
        message(FATAL_ERROR "${macro}: ${count} rows read, the table says ${declared}")
    endif()
    set(${out} ${names} PARENT_SCOPE)
endfunction()

function(vandrel_write_export_lists table map_out def_out)
    file(READ ${table} text)
    vandrel_export_rows("${text}" VANDREL_EXPORT_TABLE kExportCount names)
    vandrel_export_rows("${text}" VANDREL_WINDOWS_EXPORT_TABLE kWindowsExportCount windows_names)

    list(JOIN names ";\n        " map_names)
    file(CONFIGURE OUTPUT ${map_out} CONTENT "{\n    global:\n        ${map_names};\n    local:\n        *;\n};\n")
    list(JOIN names "\n    " def_names)
    list(JOIN windows_names "\n    " def_windows_names)
    file(CONFIGURE OUTPUT ${def_out}
         CONTENT "LIBRARY vandrelcam.dll\nEXPORTS\n    ${def_names}\n    ${def_windows_names}\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
endfunction()
