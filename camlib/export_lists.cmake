# The linker's export lists, made from the one table of the library's C
# exports (api/exports/export_table.h): the version script of the shared
# library and the module definition of the DLL. Tests tie the table to the
# public header and to what each library really exports.
#
# vandrel_write_export_lists(<table header> <version script out> <definition out>)
function(vandrel_write_export_lists table map_out def_out)
    file(READ ${table} text)
    # The table macro runs from its #define to its first line without a
    # continuation; each row there begins with X(name,
    string(REGEX MATCH "#define VANDREL_EXPORT_TABLE\\(X\\)([^\n]*\\\\\n)*[^\n]*" block "${text}")
    string(REGEX MATCHALL "[ \t]X\\([A-Za-z_][A-Za-z0-9_]*," rows "${block}")
    set(names "")
    foreach(row IN LISTS rows)
        string(REGEX REPLACE "^[ \t]X\\(([A-Za-z0-9_]+),$" "\\1" name "${row}")
        list(APPEND names ${name})
    endforeach()
    string(REGEX MATCH "static_assert\\(kExportCount == ([0-9]+)" declared "${text}")
    set(declared ${CMAKE_MATCH_1})
    list(LENGTH names count)
    if(NOT declared OR NOT count EQUAL declared)
        message(FATAL_ERROR "${table}: ${count} rows read, the table says ${declared}")
    endif()

    list(JOIN names ";\n        " map_names)
    file(CONFIGURE OUTPUT ${map_out} CONTENT "{\n    global:\n        ${map_names};\n    local:\n        *;\n};\n")
    list(JOIN names "\n    " def_names)
    file(CONFIGURE OUTPUT ${def_out} CONTENT "LIBRARY vandrelcam.dll\nEXPORTS\n    ${def_names}\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
endfunction()
