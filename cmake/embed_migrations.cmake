# Generates a C++ source holding the migrations/ tree: each folder with its
# files, root entries sorted by name as text. Run as
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -P embed_migrations.cmake
file(GLOB root_entries RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
list(SORT root_entries)

set(data "")
set(tree "")
set(counter 0)

function(embed_file path out_var)
  file(READ "${SOURCE_DIR}/${path}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(LENGTH "${hex}" hex_len)
  math(EXPR size "${hex_len} / 2")
  math(EXPR n "${counter} + 1")
  set(counter ${n} PARENT_SCOPE)
  set(data "${data}static const unsigned char k${n}[] = {${bytes}0};\n" PARENT_SCOPE)
  set(${out_var} "file(\"${path}\", k${n}, ${size})" PARENT_SCOPE)
endfunction()

foreach(entry IN LISTS root_entries)
  if(IS_DIRECTORY "${SOURCE_DIR}/${entry}")
    file(GLOB children RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${entry}/*")
    list(SORT children)
    set(items "")
    foreach(child IN LISTS children)
      if(NOT IS_DIRECTORY "${SOURCE_DIR}/${child}")
        embed_file("${child}" item)
        set(items "${items}      ${item},\n")
      endif()
    endforeach()
    set(tree "${tree}    folder(\"${entry}\", {\n${items}    }),\n")
  endif()
endforeach()

file(WRITE "${OUTPUT}.tmp" "// Generated from migrations/ at build time. Do not edit.
#include \"db/migrations.h\"

namespace tamolu::db {
namespace {
${data}
EmbeddedEntry file(const char* path, const unsigned char* bytes, size_t size) {
  EmbeddedEntry e;
  e.path = path;
  e.contents.assign(reinterpret_cast<const char*>(bytes), size);
  return e;
}
EmbeddedEntry folder(const char* path, std::vector<EmbeddedEntry> entries) {
  EmbeddedEntry e;
  e.path = path;
  e.is_folder = true;
  e.entries = std::move(entries);
  return e;
}
}  // namespace

const std::vector<EmbeddedEntry>& embedded_migrations() {
  static const std::vector<EmbeddedEntry> tree = {
${tree}  };
  return tree;
}
}  // namespace tamolu::db
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
